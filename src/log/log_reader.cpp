#include "log/log_reader.h"

namespace tavrin {

void read_log(ByteSource& file, const RunConfig& config, NodeTable& table, RunTotals& totals,
              SessionState& state, Diagnostics& diagnostics, const LogReading& reading) {
  SessionAccounting accounting(config, table, totals, state, diagnostics);
  read_events(file, reading, accounting);
  accounting.end_of_log();
}

}  // namespace tavrin
