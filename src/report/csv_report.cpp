#include "report/csv_report.h"

#include <string>
#include <vector>

#include "report/number_format.h"
#include "report/report_figures.h"
#include "report/text_parts.h"

namespace tavrin {

std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (const char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  field += '"';
  return field;
}

namespace {

// A row's fields up to the dollars, their comma included, appended to
// `text`; `name` is the name's field.
void append_row_start(std::string& text, std::string_view record, const ReportFigures& f,
                      std::string_view name, std::string_view nodes) {
  text += record;
  text += ',';
  text += name;
  text += ',';
  append_integer(text, f.times_on);
  text += ',';
  text += nodes;
  text += ',';
  append_integer(text, f.connect_seconds);
  text += ',';
}

// `period`: the period column, after a comma, where the form shows periods.
void print_row(Sink& out, std::string_view record, const ReportFigures& f, std::string_view nodes,
               bool dollars_on, std::string_view period = {}) {
  std::string row;
  append_row_start(row, record, f, csv_field(f.name), nodes);
  if (dollars_on) row += round_trip_number(f.dollars);
  for (const double figure : {f.bytes_received, f.bytes_sent, f.bytes_created, f.bytes_sent_total,
                              f.bytes_total, f.percent_received, f.percent_sent, f.percent_total}) {
    row += "," + round_trip_number(figure);
  }
  row += ",";
  if (f.cents) row += std::to_string(*f.cents);
  row += period;
  row += "\r\n";
  out.write(row);
}

// A period's row, its additive figures only (no dollars and no shares),
// appended to `text`; `name` is the name's field.
void append_period_row(std::string& text, std::string_view record, const ReportFigures& f,
                       std::string_view name, std::string_view nodes, std::string_view start) {
  append_row_start(text, record, f, name, nodes);
  for (const double figure :
       {f.bytes_received, f.bytes_sent, f.bytes_created, f.bytes_sent_total, f.bytes_total}) {
    text += ',';
    append_round_trip_number(text, figure);
  }
  text += ",,,,,";  // no shares, no cents
  text += start;
  text += "\r\n";
}

// The rows of the periods, after the totals' rows, made in parts
// (write_parts): a year of days of many nodes is tens of megabytes.
void print_periods(Sink& out, const ReportInput& in) {
  std::vector<std::string> names;
  for (std::size_t slot = 0; slot < in.table.size(); ++slot)
    names.push_back(csv_field(in.table[slot].name));
  const std::vector<std::int32_t> bounds = period_parts(in, in.period_unit);
  write_parts(out, bounds.size() - 1, in.threads, [&](std::size_t part, std::string& text) {
    each_period(in, in.period_unit, bounds[part], bounds[part + 1],
                [&](const PeriodFigures& period) {
                  const std::string start = iso_date_of_day(period.start_day);
                  append_period_row(text, "period_hub", period.hub, "",
                                    std::to_string(period.nodes.size()), start);
                  for (const ReportFigures& node : period.nodes) {
                    append_period_row(text, "period_node", node,
                                      names[static_cast<std::size_t>(node.slot)], "", start);
                  }
                });
  });
}

}  // namespace

void print_csv_report(Sink& out, const ReportInput& in) {
  const RunFigures run = report_figures(in);
  const bool dollars_on = in.config.dollars_on;
  const bool periods = in.period_unit != PeriodUnit::None;
  const std::string_view period = periods ? "," : "";
  out.write(std::string(k_csv_header) + (periods ? k_csv_period_column : "") + "\r\n");
  print_row(out, "hub", run.hub, std::to_string(run.node_count), dollars_on, period);
  for (const ReportFigures& node : run.nodes) print_row(out, "node", node, "", dollars_on, period);
  if (periods) print_periods(out, in);
}

}  // namespace tavrin
