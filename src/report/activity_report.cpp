/*
 * Writes the text report to a Sink from top to bottom: title, date range when one is set, column
 * headings, hub totals, then a block per node. print_report has report_figures compute the numbers
 * once, and the helpers only lay them out. The layout is a 10-column label followed by columns
 * k_field wide; headings are literal text, so they line up with the figures only while their
 * spacing agrees with that width.
 */
#include "report/activity_report.h"

#include <string>

#include "base/ascii.h"
#include "calendar/timestamp.h"
#include "report/number_format.h"
#include "report/report_figures.h"

namespace tavrin {

namespace {

constexpr std::size_t k_rule_length = 75;
constexpr std::size_t k_field = 22;

void print_rule(Sink& out, char rule) {
  out.write_rule(std::string(k_rule_length, rule));
  out.write("\n");
}

void print_blanks(Sink& out, std::size_t count) { out.write(std::string(count, ' ')); }

// Left-justified in `width` columns; a longer text is printed whole.
void print_field(Sink& out, std::string_view text, std::size_t width) {
  out.write(text);
  if (text.size() < width) print_blanks(out, width - text.size());
}

// Pads by size instead of measuring: 5.1234 is 6 characters, and with "% " and 14 blanks fills the
// 22 columns of k_field; 12.3456 is one longer and gets 13. The last figure ends the node's block
// with an empty line.
void print_percentage(Sink& out, double value, bool last) {
  out.write(fixed_point(value, 4));
  out.write(last ? "% \n\n" : "% ");
  if (last) return;
  if (value < 10.0) {
    print_blanks(out, 14);
  } else if (value < 100.0) {
    print_blanks(out, 13);
  } else {
    print_blanks(out, 11);
  }
}

void print_node(Sink& out, const ReportFigures& node, bool dollars_on) {
  print_field(out, node.name, 10);
  print_field(out, render_number(static_cast<double>(node.times_on)), k_field);
  // The hub's line has its node count in this column; a node leaves it blank so that its time
  // falls under the same heading.
  print_blanks(out, k_field);
  out.write(format_connect_time(node.connect_seconds));
  out.write("\n");

  if (dollars_on) {
    // The sign and a field of 9 take the same 10 columns as the blanks of the other branch.
    out.write("$");
    print_field(out, fixed_point(node.dollars, 2), 9);
  } else {
    print_blanks(out, 10);
  }
  print_field(out, render_number(node.bytes_received), k_field);
  print_field(out, render_number(node.bytes_sent_total), k_field);
  print_field(out, render_number(node.bytes_total), k_field);
  out.write("\n");

  print_blanks(out, 10);
  print_percentage(out, node.percent_received, false);
  print_percentage(out, node.percent_sent, false);
  print_percentage(out, node.percent_total, true);
}

}  // namespace

// For example, "C:\cfg\hubsettings.conf" becomes "HUBSETTI.CON".
std::string display_name(std::string_view path) {
  while (!path.empty() && path.front() == ' ') path.remove_prefix(1);
  // A drive prefix needs its own cut only when there is no slash, as in "C:hub.cfg"; otherwise it
  // goes with the directories.
  if (const std::size_t slash = path.find_last_of("\\/"); slash != std::string_view::npos) {
    path.remove_prefix(slash + 1);
  } else if (path.size() >= 2 && path[1] == ':') {
    path.remove_prefix(2);
  }
  // Searched after the directories are gone, so a point in a directory's name is not taken for the
  // extension's.
  const std::size_t point = path.rfind('.');
  std::string base(path.substr(0, point == std::string_view::npos ? path.size() : point));
  std::string extension(point == std::string_view::npos ? "" : path.substr(point));
  base = base.substr(0, 8);
  extension = extension.substr(0, 4);
  std::string name = base + extension;
  for (char& c : name) c = to_upper(c);
  return name;
}

// Left-over seconds are dropped, not rounded: 3725 gives 1 hour and 2 minutes.
HoursMinutes split_connect_time(std::uint32_t seconds) {
  const std::uint32_t hours = seconds / 3600;
  return {hours, (seconds - hours * 3600) / 60};
}

std::string format_connect_time(std::int32_t seconds) {
  const bool negative = seconds < 0;
  // Widened before negating, because the lowest 32-bit value has no positive counterpart in that
  // type; its magnitude still fits the unsigned parameter.
  const std::int64_t magnitude = negative ? -static_cast<std::int64_t>(seconds) : seconds;
  const HoursMinutes hm = split_connect_time(static_cast<std::uint32_t>(magnitude));
  return (negative ? "-" : "") + zero_padded(hm.hours, 2) + ":" + zero_padded(hm.minutes, 2);
}

void print_report(Sink& out, const ReportInput& in) {
  const RunConfig& config = in.config;
  // Every figure as the other forms have it, computed once.
  const RunFigures figures = report_figures(in);
  const ReportFigures& hub = figures.hub;

  print_rule(out, k_double_rule);
  if (in.config_read) {
    out.write("Config: ");
    // A name has at most 8 + 4 characters, so 13 columns leave a blank after it. Both branches end
    // at column 31, where the title starts.
    print_field(out, display_name(in.config_path), 13);
    print_blanks(out, 10);
  } else {
    out.write("Config: NONE");
    print_blanks(out, 19);
  }
  out.write("HUB Activity");
  print_blanks(out, 11);
  out.write(zero_padded(in.now.hour, 2) + ":" + zero_padded(in.now.minute, 2) + " on " +
            date_text(in.now.month, in.now.day, in.now.year) + "\n");

  // A bound of zero or less counts as not set. One bound is enough to print the section, and the
  // other then shows as NONE.
  if (config.begin > 0 || config.end > 0) {
    print_rule(out, k_single_rule);
    print_blanks(out, 10);
    out.write("Start Date: ");
    if (config.begin > 0) {
      out.write(date_text(config.begin));
      print_blanks(out, 16);
    } else {
      out.write("NONE");
      print_blanks(out, 20);
    }
    out.write("End Date: ");
    out.write(config.end > 0 ? date_text(config.end) : "NONE");
    out.write("\n");
  }

  print_rule(out, k_double_rule);
  out.write("Node      Times on              Total Nodes           Time HH:MM\n");
  if (config.dollars_on) {
    out.write("Dollars   ");
  } else {
    print_blanks(out, 10);
  }
  out.write("Bytes Received        Bytes Sent            Total Bytes\n");
  out.write("          % of Total            % of Total            % of Total\n");
  print_rule(out, k_double_rule);

  // This label and the TOTAL one are 10 characters each, the width of a node's name field.
  out.write("   HUB    ");
  print_field(out, render_number(static_cast<double>(hub.times_on)), k_field);
  print_field(out, render_number(static_cast<double>(figures.node_count)), k_field);
  out.write(format_connect_time(hub.connect_seconds));
  out.write("\n");
  out.write("  TOTAL   ");
  print_field(out, render_number(hub.bytes_received), k_field);
  print_field(out, render_number(hub.bytes_sent_total), k_field);
  print_field(out, render_number(hub.bytes_total), k_field);
  out.write("\n");
  print_rule(out, k_double_rule);
  out.write("\n");

  for (const ReportFigures& node : figures.nodes) print_node(out, node, config.dollars_on);
}

}  // namespace tavrin
