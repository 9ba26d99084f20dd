// The reading of the logs the command line names, in the order named, into
// the run's state: one after another, or as a series that reads small files
// side by side (log/log_series.h), with the same report either way.
#pragma once

#include "driver/command_line.h"
#include "driver/progress.h"
#include "driver/run.h"
#include "driver/run_state.h"
#include "log/period_book.h"

namespace tavrin {

// Reads every log `line` names. `watcher` shows the progress, where it is
// shown; `periods` counts per period, where the report shows periods.
void read_logs(const CommandLine& line, Platform& platform, RunState& state, Progress* watcher,
               PeriodBook* periods);

}  // namespace tavrin
