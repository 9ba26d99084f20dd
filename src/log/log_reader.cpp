/*
 * Accounts for one log at a time: the per-log state is reset first, then the log's events go to
 * the accounting, which is told last that the log has ended.
 */
#include "log/log_reader.h"

namespace tavrin {

bool LogAccount::start_log(SessionState& state) {
  state.events_in_log = 0;
  state.first_session_line.clear();
  // Room for any piece before threads start, which may leave little memory
  // for the accounting to take.
  state.first_session_line.reserve(k_piece_length);
  state.first_session_line_number = 0;
  // Must come before the reset below; a log that read no stamp leaves the earlier ones standing.
  if (state.log_stamps.last_read) state.earlier_stamps = state.log_stamps;
  state.log_stamps = SessionState::LogStamps{};
  return true;
}

// Members initialize in declaration order, so started_ resets the state before accounting_ is
// built on it.
LogAccount::LogAccount(const RunConfig& config, NodeTable& table, RunTotals& totals,
                       SessionState& state, Diagnostics& diagnostics, PeriodBook* periods,
                       ListedNames* listed)
    : started_(start_log(state)),
      accounting_(config, table, totals, state, diagnostics, periods, listed) {}

void read_log(ByteSource& file, const RunConfig& config, NodeTable& table, RunTotals& totals,
              SessionState& state, Diagnostics& diagnostics, const LogReading& reading,
              PeriodBook* periods, ListedNames* listed) {
  LogAccount log(config, table, totals, state, diagnostics, periods, listed);
  read_events(file, reading, log.accounting());
  log.end();
}

}  // namespace tavrin
