// Turns relay logs into the tallies of the node table and the run totals:
// the events of each log, scanned by one thread or several, accounted in
// the order of the log against the sessions of the run.
#pragma once

#include "base/diagnostics.h"
#include "config/run_config.h"
#include "log/node_table.h"
#include "log/parallel_reading.h"
#include "log/session_accounting.h"
#include "os/byte_source.h"

namespace tavrin {

// Reads one log to its end. Throws FatalError, with the line number, on a
// broken session sequence (MissingSessionEnd, SessionEndBeforeStart), a bad
// time stamp (InvalidDate) or a 201st node (TooManyNodes), and ReadFailure
// when the log cannot be read to its end: whichever a reading from the
// front meets first. Notes years before 1970, dates not in the calendar,
// sessions without a packet, negative connect times, a last line without a
// line end that holds a counted event in `diagnostics`, and the listed
// names met in `listed`. The tallies, the state, the error and the warnings are the
// same for every number of threads and every way of cutting the log;
// so are the figures per day, where `periods` is given.
void read_log(ByteSource& file, const RunConfig& config, NodeTable& table, RunTotals& totals,
              SessionState& state, Diagnostics& diagnostics, const LogReading& reading = {},
              PeriodBook* periods = nullptr, ListedNames* listed = nullptr);

// One log's accounting, from the log's start to its end, however its
// events are read: read_log() reads one log with it, and a series of logs
// (log/log_series.h) each of its logs.
class LogAccount {
 public:
  LogAccount(const RunConfig& config, NodeTable& table, RunTotals& totals, SessionState& state,
             Diagnostics& diagnostics, PeriodBook* periods = nullptr,
             ListedNames* listed = nullptr);

  SessionAccounting& accounting() { return accounting_; }

  // The log has been read to its end.
  void end() { accounting_.end_of_log(); }

 private:
  // What the state holds of the log before: cleared for this one.
  static bool start_log(SessionState& state);

  [[maybe_unused]] bool started_;
  SessionAccounting accounting_;
};

}  // namespace tavrin
