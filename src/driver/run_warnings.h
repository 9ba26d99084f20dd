// What the driver warns of about the logs of a run, in its own words, for
// the run's warnings (base/diagnostics.h): a log with nothing counted in
// it, a log read twice, and a session still open when the last log ends.
#pragma once

#include <cstdint>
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

}  // namespace tavrin
