/*
 * Checks the HTML report as one page that needs nothing from outside: its fixed text, node table,
 * bar charts and escaping. Each test prints a SmallRun to a string, then compares the body whole
 * or searches it for pieces of markup. The chart over time needs more than the run itself: a
 * PeriodBook with figures per day, attached to the report's input before printing.
 */
#include "report/html_report.h"

#include <gtest/gtest.h>

#include <string>

#include "report/small_run.h"

namespace tavrin {
namespace {

std::string html(const SmallRun& run) {
  StringSink sink;
  print_html_report(sink, run.input());
  return sink.text();
}

// The page from its body on; the head before it is fixed text.
std::string body(const std::string& page) {
  // A page without this tag comes back whole, so a failed comparison shows what was printed.
  const std::size_t at = page.find("<body>\n");
  return at == std::string::npos ? page : page.substr(at);
}

// The page is searched with its head, so the style text must hold to the same limits. "http:" also
// rules out a namespace address on the inline SVG, which HTML does not need.
TEST(HtmlReport, SelfContainedPage) {
  const std::string page = html(SmallRun::two_nodes());
  EXPECT_EQ(page.substr(0, 16), "<!DOCTYPE html>\n");
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("@media (prefers-color-scheme: dark)"), std::string::npos);
  EXPECT_NE(page.find("@media print"), std::string::npos);
  // Nothing that runs or fetches: no script, no link, no source, no URL.
  for (const char* word : {"<script", "<link", "src=", "href=", "url(", "@import", "http:"}) {
    EXPECT_EQ(page.find(word), std::string::npos) << word;
  }
}

// Bars start at x 100 in a track 400 wide, so ALPHA's 650 of 950 bytes give 273.68, and the label
// stands 8 to the right of the track. Each node takes 24 in height, so two make 48. Dollar bars
// are as wide as byte bars because the dollars are shared out by bytes. Dates are written year
// first, unlike in the text report.
TEST(HtmlReport, WholeBodyOfASmallRun) {
  EXPECT_EQ(
      body(html(SmallRun::two_nodes())),
      "<body>\n"
      "<h1>HUB Activity</h1>\n<dl>\n"
      "<dt>Configuration</dt><dd>TAVRIN.CFG</dd>\n"
      "<dt>Printed</dt><dd>14:05 on 1992-04-02</dd>\n"
      "<dt>Start date</dt><dd>1992-03-01</dd>\n"
      "<dt>End date</dt><dd>none</dd>\n"
      "<dt>Dollars</dt><dd>$250.00</dd>\n"
      "<dt>Sessions</dt><dd>15</dd>\n"
      "<dt>Nodes</dt><dd>2</dd>\n"
      "<dt>Connect time</dt><dd>01:03 (HH:MM)</dd>\n</dl>\n"
      "<h2>Nodes</h2>\n<table>\n"
      "<thead><tr><th>Node</th><th>Times on</th><th>Time HH:MM</th><th>Dollars</th>"
      "<th>Bytes received</th><th>Bytes sent</th><th>Total bytes</th><th>% received</th>"
      "<th>% sent</th><th>% of total</th></tr></thead>\n<tbody>\n"
      "<tr><td>ALPHA</td><td>12</td><td>01:02</td><td>$171.05</td><td>600</td><td>50</td>"
      "<td>650</td><td>63.1579%</td><td>5.2632%</td><td>68.4211%</td></tr>\n"
      "<tr><td>BETA42</td><td>3</td><td>00:00</td><td>$78.95</td><td>300</td><td>0</td>"
      "<td>300</td><td>31.5789%</td><td>0.0000%</td><td>31.5789%</td></tr>\n"
      "</tbody>\n<tfoot>\n"
      "<tr><td>HUB</td><td>15</td><td>01:03</td><td>$250.00</td><td>900</td><td>50</td>"
      "<td>950</td><td></td><td></td><td></td></tr>\n"
      "</tfoot>\n</table>\n"
      "<section>\n<h2>Share of the bytes</h2>\n"
      "<svg class=\"chart\" width=\"630\" height=\"48\" "
      "role=\"img\">\n"
      "<g><title>ALPHA: 68.4211%</title><text x=\"0\" y=\"17\">ALPHA</text>"
      "<rect class=\"track\" shape-rendering=\"crispEdges\" x=\"100\" y=\"4\" width=\"400\" "
      "height=\"16\"/><rect class=\"bytes\" shape-rendering=\"crispEdges\" x=\"100\" y=\"4\" "
      "width=\"273.6842105263158\" height=\"16\"/><text x=\"508\" y=\"17\">68.4211%</text></g>\n"
      "<g><title>BETA42: 31.5789%</title><text x=\"0\" y=\"41\">BETA42</text>"
      "<rect class=\"track\" shape-rendering=\"crispEdges\" x=\"100\" y=\"28\" width=\"400\" "
      "height=\"16\"/><rect class=\"bytes\" shape-rendering=\"crispEdges\" x=\"100\" y=\"28\" "
      "width=\"126.3157894736842\" height=\"16\"/><text x=\"508\" y=\"41\">31.5789%</text></g>\n"
      "</svg>\n</section>\n"
      "<section>\n<h2>Share of the dollars</h2>\n"
      "<svg class=\"chart\" width=\"630\" height=\"48\" "
      "role=\"img\">\n"
      "<g><title>ALPHA: $171.05</title><text x=\"0\" y=\"17\">ALPHA</text>"
      "<rect class=\"track\" shape-rendering=\"crispEdges\" x=\"100\" y=\"4\" width=\"400\" "
      "height=\"16\"/><rect class=\"dollars\" shape-rendering=\"crispEdges\" x=\"100\" y=\"4\" "
      "width=\"273.6842105263158\" height=\"16\"/><text x=\"508\" y=\"17\">$171.05</text></g>\n"
      "<g><title>BETA42: $78.95</title><text x=\"0\" y=\"41\">BETA42</text>"
      "<rect class=\"track\" shape-rendering=\"crispEdges\" x=\"100\" y=\"28\" width=\"400\" "
      "height=\"16\"/><rect class=\"dollars\" shape-rendering=\"crispEdges\" x=\"100\" y=\"28\" "
      "width=\"126.3157894736842\" height=\"16\"/><text x=\"508\" y=\"41\">$78.95</text></g>\n"
      "</svg>\n</section>\n"
      "</body>\n</html>\n");
}

TEST(HtmlReport, EmptyRunHasNoBarsAndNoDollarChart) {
  // The head is cut off first, so that a word in the page's styles cannot match the searches
  // below.
  const std::string page = body(html(SmallRun()));
  EXPECT_NE(page.find("<dt>Configuration</dt><dd>none</dd>\n"), std::string::npos);
  EXPECT_EQ(page.find("Start date"), std::string::npos);
  EXPECT_NE(page.find("<h2>Share of the bytes</h2>\n<p>No node was counted.</p>\n"),
            std::string::npos);
  // Only the lower-case word is looked for, which is how the chart's heading and the class of its
  // bars spell it.
  EXPECT_EQ(page.find("dollars"), std::string::npos);
  EXPECT_EQ(page.find("<svg"), std::string::npos);
}

TEST(HtmlReport, BarsStayWithinTheirTrack) {
  SmallRun run;
  NodeRecord& a = run.add("A");
  a.bytes_received = 1.0;
  run.add("B").bytes_received = 1e308;
  // 1 / 0.5 is 2, and that bar is held at the full 400. 1e308 / 0.5 is beyond the largest double
  // and becomes infinity, for which the bar gets width 0 instead of a number that SVG cannot read.
  run.totals.grand_total = 0.5;  // shares of 200 per cent and of infinity
  const std::string page = html(run);
  EXPECT_NE(page.find("<rect class=\"bytes\" shape-rendering=\"crispEdges\" x=\"100\" y=\"4\" "
                      "width=\"400\""),
            std::string::npos);
  EXPECT_NE(page.find("<rect class=\"bytes\" shape-rendering=\"crispEdges\" x=\"100\" y=\"28\" "
                      "width=\"0\""),
            std::string::npos);
}

TEST(HtmlReport, EveryInputTextIsEscaped) {
  struct Case {
    std::string text;
    std::string html;
  };
  // An entity in the input is escaped once more, so &amp; shows as typed. Line feed and delete
  // turn into their visible symbols, U+240A and U+2421. A byte that is not valid UTF-8, like a
  // lone 0xE9, becomes U+FFFD, while the two-byte form of the same letter stays. The line feed row
  // is split because the f of feed would be read as a hex digit.
  const Case cases[] = {
      {"ALPHA", "ALPHA"},
      {"<b>&amp;</b>", "&lt;b&gt;&amp;amp;&lt;/b&gt;"},
      {"a\"b'c", "a&quot;b&#39;c"},
      {"line\nfeed\x7f",
       "line\xE2\x90\x8A"
       "feed\xE2\x90\xA1"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"caf\xE9", "caf\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(html_text(c.text), c.html) << c.text;

  SmallRun run;
  run.config_read = true;
  // The page shows the path as given, slash included; it is not shortened the way display_name
  // does it. That makes the escaping matter for the whole text.
  run.config_path = "<script>x</script>\n\xE9";
  run.add("<&>");
  const std::string page = html(run);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<&>"), std::string::npos);
  EXPECT_NE(page.find("<dd>&lt;script&gt;x&lt;/script&gt;\xE2\x90\x8A\xEF\xBF\xBD</dd>"),
            std::string::npos);
  EXPECT_NE(page.find("<tr><td>&lt;&amp;&gt;</td>"), std::string::npos);
  // A node's name appears in the table, in the bar's title and in its label, so the three places
  // are checked separately.
  EXPECT_NE(page.find("<title>&lt;&amp;&gt;: 0.0000%</title><text x=\"0\" y=\"17\">&lt;&amp;&gt;"),
            std::string::npos);
}

}  // namespace
}  // namespace tavrin

namespace tavrin {
namespace {

// The chart of traffic over time: per day, per month where the days span
// more than 62 unless --by says which; the six largest nodes a colour each
// and the rest as "others"; the highest period's bar the plot's height.
TEST(HtmlReport, TrafficOverTime) {
  struct Case {
    int last_day;  // days after 03/01/92 of the second period
    PeriodUnit by;
    const char* heading;
    int bars;
  };
  // Counting both ends, 61 days later spans 62 days and stays per day; 62 days later spans 63 and
  // goes to months. The second period is then 05/02/92, and April, which has no traffic, gets no
  // bar. 20 days later is still March, so by month both periods fall into one bar.
  const Case cases[] = {
      {1, PeriodUnit::None, "<h2>Bytes per day</h2>", 2},
      {61, PeriodUnit::None, "<h2>Bytes per day</h2>", 2},
      {62, PeriodUnit::None, "<h2>Bytes per month</h2>", 2},
      {62, PeriodUnit::Day, "<h2>Bytes per day</h2>", 2},
      {20, PeriodUnit::Month, "<h2>Bytes per month</h2>", 1},
  };
  for (const Case& c : cases) {
    SmallRun run;
    PeriodBook book;
    const std::int32_t first = day_number(92, 3, 1);
    // N0 has 150 bytes in all, N1 has 99, and so on down to 93 for N7. That puts N0 to N5 among
    // the six largest and leaves N6 and N7 for others.
    for (int n = 0; n < 8; ++n) {
      // N0 the largest; the second period holds half of N0's bytes.
      const double bytes = 100.0 - n;
      NodeRecord& node = run.add("N" + std::to_string(n));
      node.bytes_received = bytes + (n == 0 ? 50.0 : 0.0);
      run.totals.bytes_received += node.bytes_received;
      DayFigures& day = book.day(first);
      // The book knows a node by its number, which has to be its place in the run's table. Node
      // and hub figures are added to separately; a test that fills only one of them would get bars
      // that disagree with their parts.
      day.node(n).bytes_received += bytes;
      day.hub.bytes_received += bytes;
    }
    DayFigures& later = book.day(first + c.last_day);
    later.node(0).bytes_received += 50.0;
    later.hub.bytes_received += 50.0;
    run.totals.grand_total = run.totals.bytes_received;
    ReportInput in = run.input();
    // The input only points to the book, so the book has to live until the page is printed.
    in.periods = &book;
    in.period_unit = c.by;
    StringSink sink;
    print_html_report(sink, in);
    const std::string page = sink.text();
    const std::string what = std::string(c.heading) + " " + std::to_string(c.last_day);
    const std::size_t chart = page.find(c.heading);
    ASSERT_NE(chart, std::string::npos) << what;
    // The share charts use the same group tag, once per node, so bars are counted only from this
    // heading on. The search for N6 below needs the cut too, because the node table above lists
    // that name.
    const std::string traffic = page.substr(chart);
    std::size_t bars = 0;
    for (std::size_t at = traffic.find("<g><title>"); at != std::string::npos;
         at = traffic.find("<g><title>", at + 1)) {
      ++bars;
    }
    EXPECT_EQ(bars, static_cast<std::size_t>(c.bars)) << what;
    for (int n = 0; n < 6; ++n) {
      // The colour classes s0 to s5 go to the nodes from the largest down, and s6 is left for
      // others.
      EXPECT_NE(traffic.find("<span class=\"key s" + std::to_string(n) + "\"></span>N" +
                             std::to_string(n) + "<"),
                std::string::npos)
          << what << ", N" << n;
    }
    EXPECT_NE(traffic.find("<span class=\"key s6\"></span>others<"), std::string::npos) << what;
    EXPECT_EQ(traffic.find(">N6<"), std::string::npos) << what;
    // The first period's bar is the highest: from the plot's top (10) down
    // to its base (210); others holds N6 and N7's 93 + 94 bytes.
    EXPECT_NE(traffic.find("y=\"10\""), std::string::npos) << what;
    EXPECT_NE(traffic.find("<td>187</td>"), std::string::npos) << what;
  }
}

}  // namespace
}  // namespace tavrin
