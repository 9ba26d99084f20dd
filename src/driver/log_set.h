// The checks on the set of logs of a run: what the run notes about a log
// once it is read (nothing counted in it, the same file or the same first
// session line as a log before, logs out of order), and once every log is
// read (a session still open, names of the lists that no log held, what
// the settings left of the bill); worded in driver/run_warnings.h.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "os/byte_source.h"

namespace tavrin {

struct RunState;

// What the run keeps of a log's file once it is read: its first bytes,
// which tell a compressed or binary file from a log that holds nothing
// counted, and which file it is, where it is one on disk.
struct LogFacts {
  std::string start;
  std::optional<FileIdentity> identity;
};

// The logs read so far, for telling a log read twice: by the file (its
// device and number) and by the first session line.
struct LogsSeen {
  struct FirstLine {
    std::string path;
    std::int64_t line = 0;
  };
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> files;  // to the path
  std::unordered_map<std::string, FirstLine> first_lines;
  bool held_sessions = false;  // a log held a Session Started line, counted or not
};

// What the run notes about a log once it is read: nothing counted in it,
// or the log read before.
void after_log(RunState& state, const std::string& path, const LogFacts& file);

// What the run notes once every log is read: a session still open, and
// names of the lists that no log held.
void end_of_logs(RunState& state);

}  // namespace tavrin
