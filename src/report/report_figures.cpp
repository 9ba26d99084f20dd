#include "report/report_figures.h"

#include "calendar/timestamp.h"
#include "report/number_format.h"

namespace tavrin {

double share(double part, double grand_total, double scale) {
  if (grand_total == 0.0) return 0.0;
  return part / grand_total * scale;
}

namespace {

ReportFigures line_figures(std::string_view name, double received, double sent, double created,
                           double grand_total) {
  ReportFigures f;
  f.name = name;
  f.bytes_received = received;
  f.bytes_sent = sent;
  f.bytes_created = created;
  f.bytes_sent_total = sent + created;
  f.bytes_total = (received + sent) + created;
  f.percent_received = share(f.bytes_received, grand_total, 100.0);
  f.percent_sent = share(f.bytes_sent_total, grand_total, 100.0);
  f.percent_total = share(f.bytes_total, grand_total, 100.0);
  return f;
}

}  // namespace

RunFigures report_figures(const ReportInput& in) {
  const RunTotals& totals = in.totals;
  const double grand_total = totals.grand_total;
  RunFigures run;
  run.hub =
      line_figures({}, totals.bytes_received, totals.bytes_sent, totals.bytes_created, grand_total);
  run.hub.times_on = totals.sessions;
  run.hub.connect_seconds = totals.connect_seconds;
  run.hub.dollars = in.config.dollars_on ? in.config.dollars : 0.0;
  run.node_count = static_cast<std::int16_t>(in.table.size());
  for (std::size_t slot = 0; slot < k_node_slots && !in.table[slot].empty(); ++slot) {
    const NodeRecord& node = in.table[slot];
    ReportFigures f = line_figures(node.name, node.bytes_received, node.bytes_sent,
                                   node.bytes_created, grand_total);
    f.times_on = node.times_on;
    f.connect_seconds = node.connect_seconds;
    if (in.config.dollars_on) f.dollars = share(f.bytes_total, grand_total, in.config.dollars);
    run.nodes.push_back(f);
  }
  return run;
}

std::string bound_date_text(Timestamp bound) {
  if (bound <= 0) return {};
  return date_text(bound);
}

}  // namespace tavrin
