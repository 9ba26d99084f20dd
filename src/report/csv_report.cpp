#include "report/csv_report.h"

#include <string>

#include "report/number_format.h"
#include "report/report_figures.h"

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

// A row's fields up to the dollars, their comma included.
std::string row_start(std::string_view record, const ReportFigures& f, std::string_view nodes) {
  return std::string(record) + "," + csv_field(f.name) + "," + std::to_string(f.times_on) + "," +
         std::string(nodes) + "," + std::to_string(f.connect_seconds) + ",";
}

// `period`: the period column, after a comma, where the form shows periods.
void print_row(Sink& out, std::string_view record, const ReportFigures& f, std::string_view nodes,
               bool dollars_on, std::string_view period = {}) {
  std::string row = row_start(record, f, nodes);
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

// A period's row: its additive figures only, no dollars and no shares.
void print_period_row(Sink& out, std::string_view record, const ReportFigures& f,
                      std::string_view nodes, std::string_view start) {
  std::string row = row_start(record, f, nodes);
  for (const double figure :
       {f.bytes_received, f.bytes_sent, f.bytes_created, f.bytes_sent_total, f.bytes_total}) {
    row += "," + round_trip_number(figure);
  }
  row += ",,,,,";  // no shares, no cents
  row += start;
  row += "\r\n";
  out.write(row);
}

// The rows of the periods, after the totals' rows.
void print_periods(Sink& out, const ReportInput& in) {
  for (const PeriodFigures& period : period_figures(in, in.period_unit)) {
    const std::string start = iso_date_of_day(period.start_day);
    print_period_row(out, "period_hub", period.hub, std::to_string(period.nodes.size()), start);
    for (const ReportFigures& node : period.nodes) {
      print_period_row(out, "period_node", node, "", start);
    }
  }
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
