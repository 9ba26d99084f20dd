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

void print_row(Sink& out, std::string_view record, const ReportFigures& f, std::string_view nodes,
               bool dollars_on) {
  std::string row = std::string(record) + "," + csv_field(f.name) + "," +
                    std::to_string(f.times_on) + "," + std::string(nodes) + "," +
                    std::to_string(f.connect_seconds) + ",";
  if (dollars_on) row += round_trip_number(f.dollars);
  for (const double figure : {f.bytes_received, f.bytes_sent, f.bytes_created, f.bytes_sent_total,
                              f.bytes_total, f.percent_received, f.percent_sent, f.percent_total}) {
    row += "," + round_trip_number(figure);
  }
  row += ",";
  if (f.cents) row += std::to_string(*f.cents);
  row += "\r\n";
  out.write(row);
}

}  // namespace

void print_csv_report(Sink& out, const ReportInput& in) {
  const RunFigures run = report_figures(in);
  const bool dollars_on = in.config.dollars_on;
  out.write(std::string(k_csv_header) + "\r\n");
  print_row(out, "hub", run.hub, std::to_string(run.node_count), dollars_on);
  for (const ReportFigures& node : run.nodes) print_row(out, "node", node, "", dollars_on);
}

}  // namespace tavrin
