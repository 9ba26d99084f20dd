// The report as CSV (RFC 4180) for spreadsheets and billing scripts: a
// header row, the hub's row, then one row per node in report order, each
// line ended by CR LF. Numbers are raw: no grouping, no padding, the
// shortest text that reads back as the figure's own double.
#pragma once

#include "os/output.h"
#include "report/activity_report.h"

namespace tavrin {

// The header row's field names, in order.
inline constexpr const char* k_csv_header =
    "record,node,times_on,nodes,connect_seconds,dollars,bytes_received,bytes_sent,"
    "bytes_created,bytes_sent_total,bytes_total,percent_received,percent_sent,percent_total,"
    "cents";

// With periods (--by), the header ends with this column, and after the
// totals' rows come those of the periods, in time order: a "period_hub"
// row for each period, then a "period_node" row for each node with
// something counted in it, the period's first day (YYYY-MM-DD) in the
// period column, which the totals' rows leave empty. A period's row holds
// the additive figures only: no dollars, no shares; the hub's counts the
// nodes of the period.
inline constexpr const char* k_csv_period_column = ",period";

void print_csv_report(Sink& out, const ReportInput& input);

// `text` as one CSV field: as it is, or between double quotes with each
// double quote doubled when it holds a comma, a double quote, CR or LF.
// Other bytes, 0x80 and above too, are written as they are.
std::string csv_field(std::string_view text);

}  // namespace tavrin
