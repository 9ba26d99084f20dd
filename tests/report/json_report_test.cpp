/*
 * Checks the JSON report byte by byte. The tests that need a whole document fill a SmallRun, turn
 * it into a ReportInput and compare or search what print_json_report writes to a StringSink. The
 * string and number forms are checked directly through json_string and json_number. The last test
 * sets the periods, their unit and the thread count on the ReportInput itself, and holds each
 * threaded text against the one made with a single thread.
 */
#include "report/json_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "report/small_run.h"

namespace tavrin {
namespace {

std::string json(const SmallRun& run) {
  StringSink sink;
  print_json_report(sink, run.input());
  return sink.text();
}

TEST(JsonReport, WholeTextOfASmallRun) {
  SmallRun run = SmallRun::two_nodes();
  // two_nodes sets a begin but no end, so the end is given here to have both bounds in the text.
  // Years count from 1900: 92 prints as 1992.
  run.config.end = timestamp_at(92, 3, 31, 23, 59, 59);
  // Shares follow bytes out of the grand total of 950. ALPHA has 650, so 650 / 950 * 25000 =
  // 17105.26 cents, written 17105; BETA42 has 300, 7894.74, written 7895. The two add up to the
  // hub's 25000, while "dollars" keeps the unrounded share.
  EXPECT_EQ(
      json(run),
      "{\n"
      "  \"format\": 1,\n"
      "  \"config\": {\"path\": \"TAVRIN.CFG\", \"name\": \"TAVRIN.CFG\"},\n"
      "  \"time\": \"1992-04-02T14:05\",\n"
      "  \"start\": \"1992-03-01T00:00:00\",\n"
      "  \"end\": \"1992-03-31T23:59:59\",\n"
      "  \"dollars\": 250,\n"
      "  \"hub\": {\"sessions\": 15, \"nodes\": 2, \"cents\": 25000, \"connect_seconds\": 3784, "
      "\"bytes_received\": 900, \"bytes_sent\": 40, \"bytes_created\": 10, "
      "\"bytes_sent_total\": 50, \"bytes_total\": 950, "
      "\"percent_received\": 94.73684210526315, \"percent_sent\": 5.263157894736842, "
      "\"percent_total\": 100},\n"
      "  \"nodes\": [\n"
      "    {\"name\": \"ALPHA\", \"times_on\": 12, \"dollars\": 171.05263157894737, "
      "\"cents\": 17105, \"connect_seconds\": 3725, \"bytes_received\": 600, \"bytes_sent\": 40, "
      "\"bytes_created\": 10, \"bytes_sent_total\": 50, \"bytes_total\": 650, "
      "\"percent_received\": 63.1578947368421, \"percent_sent\": 5.263157894736842, "
      "\"percent_total\": 68.42105263157895},\n"
      "    {\"name\": \"BETA42\", \"times_on\": 3, \"dollars\": 78.94736842105263, "
      "\"cents\": 7895, \"connect_seconds\": 59, \"bytes_received\": 300, \"bytes_sent\": 0, "
      "\"bytes_created\": 0, \"bytes_sent_total\": 0, \"bytes_total\": 300, "
      "\"percent_received\": 31.57894736842105, \"percent_sent\": 0, "
      "\"percent_total\": 31.57894736842105}\n"
      "  ]\n"
      "}\n");
}

TEST(JsonReport, EmptyRunWithoutConfiguration) {
  SmallRun run;
  run.now = LocalTime{0, 7, 12, 31, 126};
  // Absent settings and amounts are null, but counts stay 0. The percentages are 0 too, although
  // the grand total they would be divided by is zero.
  EXPECT_EQ(json(run),
            "{\n"
            "  \"format\": 1,\n"
            "  \"config\": null,\n"
            "  \"time\": \"2026-12-31T00:07\",\n"
            "  \"start\": null,\n"
            "  \"end\": null,\n"
            "  \"dollars\": null,\n"
            "  \"hub\": {\"sessions\": 0, \"nodes\": 0, \"cents\": null, \"connect_seconds\": 0, "
            "\"bytes_received\": 0, \"bytes_sent\": 0, \"bytes_created\": 0, "
            "\"bytes_sent_total\": 0, \"bytes_total\": 0, \"percent_received\": 0, "
            "\"percent_sent\": 0, \"percent_total\": 0},\n"
            "  \"nodes\": []\n"
            "}\n");
}

TEST(JsonReport, StringsAreValidJsonWhateverTheBytes) {
  struct Case {
    std::string text;
    std::string json;
  };
  // Quotes, backslashes and bytes below 0x20 are escaped, while 0x7f passes as it is. The case
  // with a NUL gives its length, 7, because a string built from the bare literal would end at the
  // NUL.
  const Case cases[] = {
      {"ALPHA", "\"ALPHA\""},
      {"", "\"\""},
      {"a \"b\" c\\d", "\"a \\\"b\\\" c\\\\d\""},
      {"line\nfeed\r\ttab", "\"line\\nfeed\\r\\ttab\""},
      {std::string("nul\0\x01\x1f\x7f", 7), "\"nul\\u0000\\u0001\\u001f\x7f\""},
      {"<&>,'", "\"<&>,'\""},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},  // UTF-8 kept
      {"caf\xE9.cfg", "\"caf\xEF\xBF\xBD.cfg\""},  // a Latin-1 byte: U+FFFD
      {"\xFE\xFE", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) EXPECT_EQ(json_string(c.text), c.json) << c.text;
}

TEST(JsonReport, HostilePathAndNames) {
  SmallRun run;
  // Without this flag "config" would be null, as in the empty run, and the path would not be
  // printed.
  run.config_read = true;
  run.config_path = "dir \"x\"\\sub\n/h\xE9.cfg";
  run.add("A\"B");
  const std::string text = json(run);
  // The path keeps its case, while the name is what follows the slash, in capitals. Both go
  // through the escaping and the replacement of the bad byte.
  EXPECT_NE(text.find("\"config\": {\"path\": \"dir \\\"x\\\"\\\\sub\\n/h\xEF\xBF\xBD.cfg\", "
                      "\"name\": \"H\xEF\xBF\xBD.CFG\"},\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("{\"name\": \"A\\\"B\", "), std::string::npos) << text;
}

TEST(JsonReport, NumbersReadBackAsTheSameDouble) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    std::string json;
  };
  // Finite values are written without an exponent, even 1e21. The literal 9007199254740993 is 2^53
  // + 1, which a double cannot hold, so it is already 9007199254740992 before it is printed. JSON
  // has no number for infinity or NaN, so these become strings.
  const Case cases[] = {
      {0.0, "0"},
      {650.0, "650"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {9007199254740993.0, "9007199254740992"},
      {1e21, "1000000000000000000000"},
      {123456789012345678901234.0, "123456789012345685803008"},
      {inf, "\"inf\""},
      {-inf, "\"-inf\""},
      {std::nan(""), "\"nan\""},
  };
  for (const Case& c : cases) EXPECT_EQ(json_number(c.value), c.json) << c.value;
}

// The periods, made in parts by several threads, print the same bytes at
// every thread count: each item once, in order, the first without a comma
// before it, though the days begin after a gap longer than a part.
TEST(JsonReport, PeriodsTheSameAtEveryThreadCount) {
  SmallRun run;
  PeriodBook book;
  for (int n = 0; n < 3; ++n) run.add("N" + std::to_string(n));
  const std::int32_t first = day_number(92, 3, 1);
  constexpr int k_days = 150;
  for (int offset = 0; offset < k_days; ++offset) {
    DayFigures& day = book.day(first + offset);
    day.node(offset % 3).times_on = 1;
    day.node(offset % 3).bytes_sent = offset;
    // The book keeps the hub's figures apart from the nodes', so both are set. Sessions are left
    // unset for the hub, which is why the text expected below has 0 despite the node's times_on.
    day.hub.bytes_sent = offset;
  }
  ReportInput in = run.input();
  in.periods = &book;
  for (const PeriodUnit unit : {PeriodUnit::Day, PeriodUnit::Month}) {
    in.period_unit = unit;
    in.threads = 1;
    StringSink one;
    print_json_report(one, in);
    const std::string& text = one.text();
    EXPECT_NE(
        text.find("\"unit\": \"" + std::string(unit == PeriodUnit::Day ? "day" : "month") +
                  "\", \"items\": [\n    {\"start\": \"1992-03-01\", \"hub\": {\"sessions\": 0, "
                  "\"connect_seconds\": 0, \"bytes_received\": 0, "),
        std::string::npos);
    std::size_t items = 0;
    // The brace is part of the search so that the run's own "start" key, which follows a line
    // break and spaces, is not counted as an item.
    for (std::size_t at = text.find("{\"start\""); at != std::string::npos;
         at = text.find("{\"start\"", at + 1)) {
      ++items;
    }
    // 150 days from March 1 run to July 28, which touches five months.
    EXPECT_EQ(items, unit == PeriodUnit::Day ? k_days : 5u);
    EXPECT_TRUE(text.ends_with("}]}\n  ]}\n}\n"));
    for (const std::size_t threads : {2, 3, 16}) {
      in.threads = threads;
      StringSink many;
      print_json_report(many, in);
      EXPECT_EQ(many.text(), text) << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace tavrin
