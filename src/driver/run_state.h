// What one run holds from its command line to its report.
#pragma once

#include <string>

#include "base/diagnostics.h"
#include "config/listed_names.h"
#include "config/run_config.h"
#include "driver/log_set.h"
#include "log/log_reader.h"
#include "log/node_table.h"
#include "log/period_book.h"
#include "report/report_forms.h"

namespace tavrin {

struct RunState {
  ReportFormat format = ReportFormat::Text;
  std::string config_path;  // the last configuration file opened or tried
  bool config_read = false;
  RunConfig config;
  NodeTable table;
  RunTotals totals;
  SessionState sessions;
  Diagnostics diagnostics;
  ListedNames listed;  // the names of the lists, to find those no log holds
  LogsSeen logs;
  // Standard input was read as a log that ended at its 0x1A, before the
  // end of standard input.
  bool input_rest_unread = false;
  PeriodUnit period_unit = PeriodUnit::None;  // the periods the form shows
  PeriodBook periods;  // counted where the form shows periods
};

}  // namespace tavrin
