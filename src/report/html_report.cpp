#include "report/html_report.h"

#include <cmath>
#include <string>
#include <vector>

#include "report/number_format.h"
#include "report/report_figures.h"
#include "report/utf8_text.h"

namespace tavrin {

std::string html_text(std::string_view text) {
  std::string html;
  for (const char c : valid_utf8(text)) {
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
        if (byte < 0x20 || byte == 0x7F) {
          // U+2400 + byte (U+2421 for DEL) in UTF-8: E2 90 80+.
          const unsigned picture = byte == 0x7F ? 0x21 : byte;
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
@media print {
  :root { --fg: #000000; --bg: #ffffff; --muted: #333333; --rule: #888888; --track: #dddddd;
    --bytes: #222222; --dollars: #666666; }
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

std::string cell(const std::string& text) { return "<td>" + text + "</td>"; }

std::string percent_text(double value) { return fixed_point(value, 4) + "%"; }

// A bar's length: its share of the full width, none for a share that is not
// a finite number from 0 to 100.
std::string bar_width(double percent) {
  if (!std::isfinite(percent) || percent <= 0.0) return "0";
  if (percent > 100.0) percent = 100.0;
  return round_trip_number(percent / 100.0 * k_bar_full_width);
}

struct Bar {
  std::string_view name;
  double percent;
  std::string label;
};

std::string chart(std::string_view title, std::string_view kind, const std::vector<Bar>& bars) {
  std::string html = "<section>\n<h2>" + std::string(title) + "</h2>\n";
  if (bars.empty()) return html + "<p>No node was counted.</p>\n</section>\n";
  const int width = k_label_width + k_bar_full_width + 130;
  const int height = static_cast<int>(bars.size()) * k_row_height;
  html += "<svg class=\"chart\" width=\"" + std::to_string(width) + "\" height=\"" +
          std::to_string(height) + "\" role=\"img\">\n";
  int y = 0;
  for (const Bar& bar : bars) {
    const std::string top = std::to_string(y + (k_row_height - k_bar_height) / 2);
    const std::string baseline = std::to_string(y + k_row_height / 2 + 5);
    html += "<g><title>" + html_text(bar.name) + ": " + bar.label + "</title>";
    html += "<text x=\"0\" y=\"" + baseline + "\">" + html_text(bar.name) + "</text>";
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

}  // namespace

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
  const auto row = [&](const std::string& name, const ReportFigures& f, bool with_shares) {
    std::string line = "<tr>" + cell(name) + cell(render_number(static_cast<double>(f.times_on))) +
                       cell(format_connect_time(f.connect_seconds));
    if (config.dollars_on) line += cell("$" + fixed_point(f.dollars, 2));
    line += cell(render_number(f.bytes_received)) + cell(render_number(f.bytes_sent_total)) +
            cell(render_number(f.bytes_total));
    if (with_shares) {
      line += cell(percent_text(f.percent_received)) + cell(percent_text(f.percent_sent)) +
              cell(percent_text(f.percent_total));
    } else {
      line += "<td></td><td></td><td></td>";
    }
    return line + "</tr>\n";
  };
  for (const ReportFigures& node : run.nodes) html += row(html_text(node.name), node, true);
  html += "</tbody>\n<tfoot>\n" + row("HUB", run.hub, false) + "</tfoot>\n</table>\n";

  std::vector<Bar> bytes;
  std::vector<Bar> dollars;
  for (const ReportFigures& node : run.nodes) {
    bytes.push_back({node.name, node.percent_total, percent_text(node.percent_total)});
    dollars.push_back({node.name, node.percent_total, "$" + fixed_point(node.dollars, 2)});
  }
  html += chart("Share of the bytes", "bytes", bytes);
  if (config.dollars_on) html += chart("Share of the dollars", "dollars", dollars);
  html += "</body>\n</html>\n";
  out.write(html);
}

}  // namespace tavrin
