/*
 * Builds the HTML page in one string and hands it to the sink in a single write at the end.
 * print_html_report works out the run's figures once, then appends the head, the run's facts, the
 * table of nodes, the share charts and, where the input has periods, the traffic over time. The
 * helpers return finished markup and put the text they get into it as it is, apart from node
 * names, which the charts pass through html_text themselves. Other text from the input therefore
 * has to be escaped before it reaches cell or the table's rows.
 */
#include "report/html_report.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "report/number_format.h"
#include "report/report_figures.h"
#include "report/utf8_text.h"

namespace tavrin {

// Works byte by byte on text that valid_utf8 has already made well formed. That is enough because
// the characters replaced are ASCII, and no byte of a longer UTF-8 sequence has an ASCII value, so
// such sequences reach the default case and are copied unchanged.
std::string html_text(std::string_view text) {
  std::string html;
  for (const char c : valid_utf8(text)) {
    // Unsigned, since where char is signed the bytes from 0x80 up would be negative and pass the
    // test for control characters below.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      case '\'':
        html += "&#39;";
        break;
      default:
        // Tab, CR and LF are pictured too, so a name with a line break stays on one line.
        if (byte < 0x20 || byte == 0x7F) {
          // U+2400 + byte (U+2421 for DEL) in UTF-8: E2 90 80+.
          const unsigned picture = byte == 0x7F ? 0x21 : byte;
          // The first two bytes are fixed because the last one runs from 0x80 to 0xA1 at most,
          // within the range of a continuation byte. A tab (0x09) gives E2 90 89, which is U+2409.
          html += '\xE2';
          html += static_cast<char>(0x90);
          html += static_cast<char>(0x80 + picture);
        } else {
          html += c;
        }
    }
  }
  return html;
}

namespace {

// Ends with the body open; print_html_report closes it. The classes s0 to s6 are the traffic
// chart's series, k_series_shown colours and one for the others, so a change of that constant
// needs a change here. They set both fill and background because the chart's rectangles take the
// one and the legend's spans the other. The print rules come after the dark ones so that they win
// when both apply, and print-color-adjust keeps the coloured areas on paper.
constexpr std::string_view k_head = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="color-scheme" content="light dark">
<title>HUB Activity</title>
<style>
:root { --fg: #1f2328; --bg: #ffffff; --muted: #59636e; --rule: #d1d9e0; --track: #e6eaef;
  --bytes: #0969da; --dollars: #1a7f37; }
@media (prefers-color-scheme: dark) {
  :root { --fg: #e6edf3; --bg: #0d1117; --muted: #9198a1; --rule: #3d444d; --track: #262c36;
    --bytes: #4493f8; --dollars: #3fb950; }
}
body { font-family: system-ui, sans-serif; color: var(--fg); background: var(--bg);
  margin: 2em; line-height: 1.4; }
h1 { font-size: 1.5em; margin: 0 0 .5em; }
h2 { font-size: 1.15em; margin: 1.5em 0 .5em; }
dl { display: grid; grid-template-columns: max-content auto; gap: .1em 1em; margin: 0; }
dt { color: var(--muted); }
dd { margin: 0; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; }
th, td { padding: .2em .5em; border-bottom: 1px solid var(--rule); text-align: right;
  white-space: nowrap; }
th:first-child, td:first-child { text-align: left; }
thead th { color: var(--muted); font-weight: 600; }
tfoot td { font-weight: 600; border-bottom: none; }
svg text { fill: var(--fg); font: 13px system-ui, sans-serif; }
.track { fill: var(--track); }
.bytes { fill: var(--bytes); }
.dollars { fill: var(--dollars); }
.s0 { fill: #cf222e; background: #cf222e; } .s1 { fill: #8250df; background: #8250df; }
.s2 { fill: #bc4c00; background: #bc4c00; } .s3 { fill: #1b7c83; background: #1b7c83; }
.s4 { fill: #9a6700; background: #9a6700; } .s5 { fill: #bf3989; background: #bf3989; }
.s6 { fill: #6e7781; background: #6e7781; }
.grid { stroke: var(--rule); }
.legend { list-style: none; padding: 0; margin: .5em 0; display: flex; flex-wrap: wrap; gap: .3em 1.2em; }
.key { display: inline-block; width: .8em; height: .8em; margin-right: .35em; }
@media (prefers-color-scheme: dark) {
  .s0 { fill: #ff7b72; background: #ff7b72; } .s1 { fill: #bc8cff; background: #bc8cff; }
  .s2 { fill: #ffa657; background: #ffa657; } .s3 { fill: #39c5cf; background: #39c5cf; }
  .s4 { fill: #d29922; background: #d29922; } .s5 { fill: #f778ba; background: #f778ba; }
  .s6 { fill: #8b949e; background: #8b949e; }
}
@media print {
  :root { --fg: #000000; --bg: #ffffff; --muted: #333333; --rule: #888888; --track: #dddddd;
    --bytes: #222222; --dollars: #666666; }
  .s0 { fill: #111111; background: #111111; } .s1 { fill: #444444; background: #444444; }
  .s2 { fill: #777777; background: #777777; } .s3 { fill: #999999; background: #999999; }
  .s4 { fill: #bbbbbb; background: #bbbbbb; } .s5 { fill: #2a2a2a; background: #2a2a2a; }
  .s6 { fill: #dddddd; background: #dddddd; }
  body { margin: 0; font-size: 9pt; }
  table { font-size: 8pt; }
  th, td { padding: .1em .35em; }
  section, table { break-inside: avoid; }
  * { print-color-adjust: exact; -webkit-print-color-adjust: exact; }
}
</style>
</head>
<body>
)";

constexpr int k_label_width = 100;  // the node names' column in a chart
constexpr int k_row_height = 24;
constexpr int k_bar_height = 16;

// The chart of traffic over time: the largest nodes with a colour each, the
// plot's size and place, and the most days shown as days.
constexpr std::size_t k_series_shown = 6;
// Space left of the plot for the byte amounts, which end 6 pixels before it.
constexpr int k_axis_width = 110;
constexpr int k_plot_top = 10;
constexpr int k_plot_height = 200;
// The width aimed at, not a fixed one: traffic_chart limits the step per period, so few periods
// give a narrower plot and more than 120 a wider one.
constexpr int k_plot_width = 720;
constexpr int k_days_shown = 62;

// `text` goes in unescaped, so a caller with text from the input passes it through html_text
// first.
std::string cell(const std::string& text) { return "<td>" + text + "</td>"; }

std::string percent_text(double value) { return fixed_point(value, 4) + "%"; }

// A bar's length: its share of the full width, none for a share that is not
// a finite number from 0 to 100.
std::string bar_width(double percent) {
  // The finite test comes first because a NaN would fail both comparisons and end up as a width.
  // 25 per cent gives 100 of the 400 pixels.
  if (!std::isfinite(percent) || percent <= 0.0) return "0";
  if (percent > 100.0) percent = 100.0;
  return round_trip_number(percent / 100.0 * k_bar_full_width);
}

// `name` is a view, so the text it refers to must outlive the bar; chart escapes it. `label` is
// put into the markup as it is.
struct Bar {
  std::string_view name;
  double percent;
  std::string label;
};

// One row per bar, in the order given: the name, a full-width track, the bar over it and the label
// to its right. `kind` is the CSS class that colours the bar, so it must be one the style sheet
// defines. `title` and `kind` are not escaped.
std::string chart(std::string_view title, std::string_view kind, const std::vector<Bar>& bars) {
  std::string html = "<section>\n<h2>" + std::string(title) + "</h2>\n";
  if (bars.empty()) return html + "<p>No node was counted.</p>\n</section>\n";
  // The 130 pixels are room for the label, which starts 8 pixels after the full-width track: 630
  // in all.
  const int width = k_label_width + k_bar_full_width + 130;
  const int height = static_cast<int>(bars.size()) * k_row_height;
  html += "<svg class=\"chart\" width=\"" + std::to_string(width) + "\" height=\"" +
          std::to_string(height) + "\" role=\"img\">\n";
  int y = 0;
  for (const Bar& bar : bars) {
    // Centres the bar in its row: with 24 and 16 pixels it starts 4 below the row's top, and the
    // text's baseline lies 17 below it.
    const std::string top = std::to_string(y + (k_row_height - k_bar_height) / 2);
    const std::string baseline = std::to_string(y + k_row_height / 2 + 5);
    html += "<g><title>" + html_text(bar.name) + ": " + bar.label + "</title>";
    html += "<text x=\"0\" y=\"" + baseline + "\">" + html_text(bar.name) + "</text>";
    // The track comes before the bar because SVG paints in document order; the other way round it
    // would hide the bar.
    html += "<rect class=\"track\" shape-rendering=\"crispEdges\" x=\"" +
            std::to_string(k_label_width) + "\" y=\"" + top + "\" width=\"" +
            std::to_string(k_bar_full_width) + "\" height=\"" + std::to_string(k_bar_height) +
            "\"/>";
    html += "<rect class=\"" + std::string(kind) + "\" shape-rendering=\"crispEdges\" x=\"" +
            std::to_string(k_label_width) + "\" y=\"" + top + "\" width=\"" +
            bar_width(bar.percent) + "\" height=\"" + std::to_string(k_bar_height) + "\"/>";
    html += "<text x=\"" + std::to_string(k_label_width + k_bar_full_width + 8) + "\" y=\"" +
            baseline + "\">" + bar.label + "</text></g>\n";
    y += k_row_height;
  }
  return html + "</svg>\n</section>\n";
}

// The periods the page shows: those --by names, else days, or months
// where the days counted span more than k_days_shown.
PeriodUnit shown_unit(const ReportInput& in, std::vector<PeriodFigures>& days) {
  // Returns without touching `days` when the unit was named. Otherwise `days` holds the figures by
  // day, which traffic_chart can use again if the answer is Day.
  if (in.period_unit != PeriodUnit::None) return in.period_unit;
  days = period_figures(in, PeriodUnit::Day);
  // The span counts both end days and the days between them, with traffic or not, and relies on
  // the periods being in time order. March 1 to May 1 is 62 days and stays in days; one day more
  // gives months.
  if (!days.empty() && days.back().start_day - days.front().start_day + 1 > k_days_shown)
    return PeriodUnit::Month;
  return PeriodUnit::Day;
}

// A period's start as its label: YYYY-MM-DD for a day, YYYY-MM for a month.
std::string period_label(std::int32_t start_day, PeriodUnit unit) {
  // The first seven characters of YYYY-MM-DD are the month: 2024-03-15 becomes 2024-03.
  const std::string date = iso_date_of_day(start_day);
  return unit == PeriodUnit::Month ? date.substr(0, 7) : date;
}

// Each node's series in the chart: the k_series_shown largest by their
// bytes over the whole range, each its own colour, and "others" (the last
// series) for the rest.
std::vector<std::size_t> series_of_nodes(const RunFigures& run) {
  // Sorts positions rather than the nodes, since the result is indexed by a node's place in
  // run.nodes. The stable sort leaves nodes with equal bytes in report order, so their colours do
  // not change from run to run.
  std::vector<std::size_t> order(run.nodes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return run.nodes[a].bytes_total > run.nodes[b].bytes_total;
  });
  // Each node starts in the "others" series, index k_series_shown; the largest are then given
  // their rank, 0 for the most bytes.
  std::vector<std::size_t> series(run.nodes.size(), k_series_shown);
  for (std::size_t rank = 0; rank < order.size() && rank < k_series_shown; ++rank)
    series[order[rank]] = rank;
  return series;
}

// The traffic over time: a stacked bar chart of the bytes of each period,
// one colour per series, its legend, and the table of the same figures.
std::string traffic_chart(const ReportInput& in, const RunFigures& run) {
  // Filled by shown_unit only when it had to look at the days to choose the unit.
  std::vector<PeriodFigures> periods;
  const PeriodUnit unit = shown_unit(in, periods);
  // Figures by day from shown_unit are kept; they are made here when the unit was named or when
  // months replace the days.
  if (periods.empty() || unit != PeriodUnit::Day) periods = period_figures(in, unit);
  const char* const unit_name = unit == PeriodUnit::Month ? "month" : "day";
  std::string html = "<section>\n<h2>Bytes per " + std::string(unit_name) + "</h2>\n";
  // Returning here also keeps the division by the number of periods below from dividing by zero.
  if (periods.empty()) return html + "<p>Nothing was counted.</p>\n</section>\n";

  // The series of each node of the table, by name; each period's bytes by series.
  const std::vector<std::size_t> series_of = series_of_nodes(run);
  // One entry more than the coloured series: the last keeps the name "others". The entries are
  // views of the names in `run`, which must outlive them.
  std::vector<std::string_view> names(k_series_shown + 1, "others");
  std::vector<std::pair<std::string_view, std::size_t>> by_name;
  for (std::size_t i = 0; i < run.nodes.size(); ++i) {
    by_name.emplace_back(run.nodes[i].name, series_of[i]);
    if (series_of[i] < k_series_shown) names[series_of[i]] = run.nodes[i].name;
  }
  // With fewer nodes than colours, just the first `used` series exist; "others" exists only when
  // there are more nodes than colours.
  const std::size_t used = std::min(run.nodes.size(), k_series_shown);
  const bool others = run.nodes.size() > k_series_shown;
  std::vector<std::vector<double>> bytes(periods.size(), std::vector<double>(k_series_shown + 1));
  double highest = 0.0;
  for (std::size_t p = 0; p < periods.size(); ++p) {
    for (const ReportFigures& node : periods[p].nodes) {
      for (const auto& [name, series] : by_name) {
        if (name == node.name) bytes[p][series] += node.bytes_total;
      }
    }
    // The scale comes from the hub's total for the period, so the busiest period's bar reaches the
    // top of the plot.
    highest = std::max(highest, periods[p].hub.bytes_total);
  }

  const int count = static_cast<int>(periods.size());
  // Pixels per period, from 6 to 40: 30 periods get 24 each, 10 get 40 rather than 72, and 365 get
  // 6 rather than 1, which makes the plot 2190 wide.
  const int step = std::clamp(k_plot_width / count, 6, 40);
  // The gap is a fifth of the step but at least 2 pixels: a step of 24 gives a bar of 20, a step
  // of 6 one of 4.
  const int bar = step - std::max(2, step / 5);
  const int plot_width = step * count;
  // Rounded up so that labels start at least 84 pixels apart: every 4th period at a step of 24,
  // every 14th at a step of 6.
  const int labels_every = (84 + step - 1) / step;
  const int width = k_axis_width + plot_width + 20;
  // The y of the plot's bottom line. SVG's y grows downwards, so heights are subtracted from it.
  const int base = k_plot_top + k_plot_height;
  html += "<svg class=\"traffic\" width=\"" + std::to_string(width) + "\" height=\"" +
          std::to_string(base + 40) + "\" role=\"img\">\n";
  // The axis of bytes: 0, half and the highest period's.
  for (int part = 0; part <= 2; ++part) {
    // Multiplies before halving, which gives y at 210, 110 and 10 for the three lines.
    const std::string y = std::to_string(base - part * k_plot_height / 2);
    html += "<line class=\"grid\" x1=\"" + std::to_string(k_axis_width) + "\" x2=\"" +
            std::to_string(k_axis_width + plot_width) + "\" y1=\"" + y + "\" y2=\"" + y + "\"/>";
    html += "<text text-anchor=\"end\" x=\"" + std::to_string(k_axis_width - 6) + "\" y=\"" + y +
            "\" dy=\"4\">" + render_number(std::round(highest * part / 2.0)) + "</text>\n";
  }
  for (int p = 0; p < count; ++p) {
    const std::size_t at = static_cast<std::size_t>(p);
    const std::string label = period_label(periods[at].start_day, unit);
    // Half the gap goes on each side, so the bar stands in the middle of its step.
    const std::string x = std::to_string(k_axis_width + p * step + (step - bar) / 2);
    html +=
        "<g><title>" + label + ": " + render_number(periods[at].hub.bytes_total) + " bytes</title>";
    // Each series from the bottom, its edges at the running sums, so that
    // the bar's height is the period's bytes whatever the rounding.
    double below = 0.0;
    for (std::size_t series = 0; series <= k_series_shown; ++series) {
      const double value = bytes[at][series];
      // Skips series with nothing in this period, and keeps the divisions below from a `highest`
      // of zero.
      if (value <= 0.0 || highest <= 0.0) continue;
      const double bottom = base - below / highest * k_plot_height;
      below += value;
      // With a highest period of 400 bytes, series of 100 and 50 give edges at 210, 160 and 135:
      // the second rectangle starts exactly where the first one ends.
      const double top = base - below / highest * k_plot_height;
      html += "<rect class=\"s" + std::to_string(series) +
              "\" shape-rendering=\"crispEdges\" x=\"" + x + "\" y=\"" + round_trip_number(top) +
              "\" width=\"" + std::to_string(bar) + "\" height=\"" +
              round_trip_number(bottom - top) + "\"/>";
    }
    html += "</g>\n";
    if (p % labels_every == 0) {
      html += "<text x=\"" + std::to_string(k_axis_width + p * step) + "\" y=\"" +
              std::to_string(base + 18) + "\">" + label + "</text>\n";
    }
  }
  html += "</svg>\n<ul class=\"legend\">";
  for (std::size_t series = 0; series <= k_series_shown; ++series) {
    // With three nodes this leaves series 0 to 2; with more nodes than colours it leaves the six
    // and "others".
    if (series >= used && !(series == k_series_shown && others)) continue;
    html += "<li><span class=\"key s" + std::to_string(series) + "\"></span>" +
            html_text(names[series]) + "</li>";
  }
  html += "</ul>\n";

  // The same figures as a table.
  html += "<table>\n<thead><tr><th>" + std::string(unit == PeriodUnit::Month ? "Month" : "Day") +
          "</th>";
  // The columns here and the cells of the rows below follow the same two conditions, `used` and
  // `others`, and must stay in step.
  for (std::size_t series = 0; series < used; ++series)
    html += "<th>" + html_text(names[series]) + "</th>";
  if (others) html += "<th>others</th>";
  html += "<th>Total bytes</th></tr></thead>\n<tbody>\n";
  for (std::size_t p = 0; p < periods.size(); ++p) {
    html += "<tr>" + cell(period_label(periods[p].start_day, unit));
    for (std::size_t series = 0; series < used; ++series)
      html += cell(render_number(bytes[p][series]));
    if (others) html += cell(render_number(bytes[p][k_series_shown]));
    html += cell(render_number(periods[p].hub.bytes_total)) + "</tr>\n";
  }
  return html + "</tbody>\n</table>\n</section>\n";
}

}  // namespace

// The order of the appends is the order of the page. `run` has to live until the charts are made,
// as their bars and series names may refer to its nodes.
void print_html_report(Sink& out, const ReportInput& in) {
  const RunFigures run = report_figures(in);
  const RunConfig& config = in.config;
  const LocalTime& now = in.now;
  std::string html(k_head);

  html += "<h1>HUB Activity</h1>\n<dl>\n";
  html += "<dt>Configuration</dt><dd>" +
          (in.config_read ? html_text(in.config_path) : std::string("none")) + "</dd>\n";
  html += "<dt>Printed</dt><dd>" + zero_padded(now.hour, 2) + ":" + zero_padded(now.minute, 2) +
          " on " + full_date_text(now.year, now.month, now.day) + "</dd>\n";
  // The dates appear when at least one bound is set; the one that gives no text is then shown as
  // "none".
  if (config.begin > 0 || config.end > 0) {
    const std::string start = bound_date_text(config.begin);
    const std::string end = bound_date_text(config.end);
    html += "<dt>Start date</dt><dd>" + (start.empty() ? "none" : start) + "</dd>\n";
    html += "<dt>End date</dt><dd>" + (end.empty() ? "none" : end) + "</dd>\n";
  }
  if (config.dollars_on) {
    html += "<dt>Dollars</dt><dd>$" + fixed_point(config.dollars, 2) + "</dd>\n";
  }
  html +=
      "<dt>Sessions</dt><dd>" + render_number(static_cast<double>(run.hub.times_on)) + "</dd>\n";
  html += "<dt>Nodes</dt><dd>" + render_number(run.node_count) + "</dd>\n";
  html += "<dt>Connect time</dt><dd>" + format_connect_time(run.hub.connect_seconds) +
          " (HH:MM)</dd>\n</dl>\n";

  html +=
      "<h2>Nodes</h2>\n<table>\n<thead><tr><th>Node</th><th>Times on</th>"
      "<th>Time HH:MM</th>";
  if (config.dollars_on) html += "<th>Dollars</th>";
  html +=
      "<th>Bytes received</th><th>Bytes sent</th><th>Total bytes</th>"
      "<th>% received</th><th>% sent</th><th>% of total</th></tr></thead>\n<tbody>\n";
  // Makes a line of the node table, for the nodes and for the footer alike. `name` must already be
  // escaped. Its cells follow the header above, the dollars column included, which both leave out
  // when dollars are off.
  const auto row = [&](const std::string& name, const ReportFigures& f, bool with_shares) {
    std::string line = "<tr>" + cell(name) + cell(render_number(static_cast<double>(f.times_on))) +
                       cell(format_connect_time(f.connect_seconds));
    if (config.dollars_on) line += cell("$" + fixed_point(f.dollars, 2));
    // The "Bytes sent" column shows bytes_sent_total, not bytes_sent.
    line += cell(render_number(f.bytes_received)) + cell(render_number(f.bytes_sent_total)) +
            cell(render_number(f.bytes_total));
    if (with_shares) {
      line += cell(percent_text(f.percent_received)) + cell(percent_text(f.percent_sent)) +
              cell(percent_text(f.percent_total));
    } else {
      // The hub's line has no shares; the empty cells keep its column count equal to the header's.
      line += "<td></td><td></td><td></td>";
    }
    return line + "</tr>\n";
  };
  for (const ReportFigures& node : run.nodes) html += row(html_text(node.name), node, true);
  html += "</tbody>\n<tfoot>\n" + row("HUB", run.hub, false) + "</tfoot>\n</table>\n";

  std::vector<Bar> bytes;
  std::vector<Bar> dollars;
  // Both charts draw the same lengths, from percent_total; they differ in their labels and colour.
  for (const ReportFigures& node : run.nodes) {
    bytes.push_back({node.name, node.percent_total, percent_text(node.percent_total)});
    dollars.push_back({node.name, node.percent_total, "$" + fixed_point(node.dollars, 2)});
  }
  html += chart("Share of the bytes", "bytes", bytes);
  if (config.dollars_on) html += chart("Share of the dollars", "dollars", dollars);
  // Without periods in the input the section is left out altogether, unlike a range with nothing
  // counted, which gets the section with a note.
  if (in.periods != nullptr) html += traffic_chart(in, run);
  html += "</body>\n</html>\n";
  out.write(html);
}

}  // namespace tavrin
