#include "driver/log_set.h"

#include <optional>
#include <string_view>

#include "config/config_warnings.h"
#include "driver/log_files.h"
#include "driver/run_state.h"
#include "driver/run_warnings.h"
#include "log/log_messages.h"

namespace tavrin {

// What the run notes about a log once it is read: nothing counted in it,
// or the log read before.
void after_log(RunState& state, const LogFacts& file) {
  Diagnostics& diagnostics = state.diagnostics;
  const SessionState& sessions = state.sessions;
  const std::size_t log = sessions.log_paths.size() - 1;
  // A log that held nothing, a second reading of standard input among them,
  // adds nothing to the report, twice or not.
  if (sessions.events_in_log == 0) return note_log_without_events(diagnostics, file.start);
  if (!sessions.first_session_line.empty()) state.logs.held_sessions = true;
  if (const std::optional<FileIdentity>& identity = file.identity) {
    const auto [at, added] = state.logs.files.try_emplace({identity->device, identity->file}, log);
    if (!added) return note_same_file_twice(diagnostics, sessions.log_paths[at->second]);
  }
  if (!sessions.first_session_line.empty()) {
    const auto [at, added] = state.logs.first_lines.try_emplace(
        sessions.first_session_line, LogsSeen::FirstLine{log, sessions.first_session_line_number});
    if (!added) {
      return note_same_first_session_line(diagnostics, sessions.first_session_line_number,
                                          sessions.log_paths[at->second.log], at->second.line);
    }
  }
  // A log read again starts before its first reading ended: that is said
  // above, and not as logs out of order.
  const SessionState::LogStamps& stamps = sessions.log_stamps;
  const SessionState::LogStamps& earlier = sessions.earlier_stamps;
  if (stamps.first_read && earlier.last_read && stamps.first < earlier.last) {
    note_logs_out_of_order(diagnostics, stamps.first_line, stamps.first,
                           sessions.log_paths[earlier.log], earlier.last);
  }
}

// What the run notes once every log is read: a session still open, and
// names of the lists that no log held.
void end_of_logs(RunState& state) {
  const SessionState& sessions = state.sessions;
  if (sessions.session_open) {
    const NodeRecord& node = state.table[static_cast<std::size_t>(sessions.current_node)];
    note_session_open_at_end(
        state.diagnostics, sessions.log_paths[sessions.session_start_log],
        sessions.session_start_line,
        sessions.packet_in_session ? std::string_view(node.name) : std::string_view());
  }
  if (sessions.log_paths.empty()) return;
  note_listed_names_unmet(state.diagnostics, state.listed);
  // What the settings did to the run: given the logs, nothing.
  const RunConfig& config = state.config;
  const RunTotals& totals = state.totals;
  const Diagnostics::SettingPlaces& places = state.diagnostics.settings;
  const Diagnostics::Place configuration{state.config_path, 0};
  auto or_file = [&](const Diagnostics::Place& place) {
    return place.path.empty() ? configuration : place;
  };
  const bool ranged = has_date_range(config);
  const bool listed = config.include_on || config.exclude_on;
  if ((ranged || listed) && state.logs.held_sessions && totals.sessions == 0) {
    // That no bytes are left for the dollars then follows from it.
    return note_no_session_counted(state.diagnostics, or_file(ranged ? places.range : places.list),
                                   ranged, config.begin, config.end, config.include_on,
                                   config.exclude_on);
  }
  if (config.dollars_on && config.dollars != 0.0 &&
      totals.bytes_received + totals.bytes_sent + totals.bytes_created == 0.0) {
    note_dollars_over_no_bytes(state.diagnostics, or_file(places.dollars), config.dollars);
  }
}

}  // namespace tavrin
