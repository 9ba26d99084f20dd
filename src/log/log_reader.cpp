#include "log/log_reader.h"

namespace tavrin {

void read_log(ByteSource& file, const RunConfig& config, NodeTable& table, RunTotals& totals,
              SessionState& state, Diagnostics& diagnostics, const LogReading& reading,
              PeriodBook* periods, ListedNames* listed) {
  state.events_in_log = 0;
  state.first_session_line.clear();
  // Room for any piece before threads start, which may leave little memory
  // for the accounting to take.
  state.first_session_line.reserve(k_piece_length);
  state.first_session_line_number = 0;
  if (state.log_stamps.last_read) state.earlier_stamps = state.log_stamps;
  state.log_stamps = SessionState::LogStamps{};
  SessionAccounting accounting(config, table, totals, state, diagnostics, periods, listed);
  read_events(file, reading, accounting);
  accounting.end_of_log();
}

}  // namespace tavrin
