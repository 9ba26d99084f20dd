// What the driver warns of about the logs of a run, in its own words, for
// the run's warnings (base/diagnostics.h): a log with nothing counted in
// it, a log read twice, a session still open when the last log ends; and
// what the settings did to the run: a default configuration in other
// letters, dollars shared over no bytes, no session counted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/diagnostics.h"

namespace tavrin {

// A log that held no session or packet line; `start` holds its first
// bytes (up to 8), which may show that it is compressed or not text.
void note_log_without_events(Diagnostics& diagnostics, std::string_view start);
// The session that started at `line` of `path` is open when the last log
// ends; `node` is the node it was charged to, empty when no packet came.
void note_session_open_at_end(Diagnostics& diagnostics, std::string_view path, std::int64_t line,
                              std::string_view node);
// The file being read is the one read before as `first_path`.
void note_same_file_twice(Diagnostics& diagnostics, std::string_view first_path);
// The first session line of the log being read, at `line`, is the same
// bytes as that of the log `first_path`, at `first_line`.
void note_same_first_session_line(Diagnostics& diagnostics, std::int64_t line,
                                  std::string_view first_path, std::int64_t first_line);

// The default configuration file is looked for as `looked_for` and is not
// there, but `found` is: the same name in other letters.
void note_default_config_in_other_case(Diagnostics& diagnostics, std::string_view looked_for,
                                       std::string_view found);
// A dollars= amount of `dollars` to share by the bytes of the nodes, whose
// logs hold no bytes at all; at the place of the dollars= line.
void note_dollars_over_no_bytes(Diagnostics& diagnostics, const Diagnostics::Place& place,
                                double dollars);
// The logs held sessions, and the settings counted none of them: the date
// range (`ranged`, from `begin` to `end`, each 0 where not set) or the
// include and exclude lines (`include`, `exclude`: each list that is on)
// left every one out. `place` is the setting's line.
void note_no_session_counted(Diagnostics& diagnostics, const Diagnostics::Place& place, bool ranged,
                             std::int32_t begin, std::int32_t end, bool include, bool exclude);

}  // namespace tavrin
