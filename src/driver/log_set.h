// The checks on the set of logs of a run: what the run notes about a log
// once it is read (nothing counted in it, the same file or the same first
// session line as a log before, logs out of order), and once every log is
// read (a session still open, names of the lists that no log held, what
// the settings left of the bill); worded in driver/run_warnings.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
// Each log is kept as its place in SessionState::log_paths, not as a copy
// of its path: a run of thousands of logs made and freed a string for each,
// besides the tree's nodes (bench/README.md, "Many files").
struct LogsSeen {
  struct FirstLine {
    std::size_t log = 0;
    std::int64_t line = 0;
  };
  struct IdentityHash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& file) const {
      return std::hash<std::uint64_t>{}(file.first * 0x9E3779B97F4A7C15ULL ^ file.second);
    }
  };
  // By device and number, to the log.
  std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, std::size_t, IdentityHash> files;
  std::unordered_map<std::string, FirstLine> first_lines;
  bool held_sessions = false;  // a log held a Session Started line, counted or not

  // Room for the logs of a run.
  void expect(std::size_t logs) {
    files.reserve(logs);
    first_lines.reserve(logs);
  }
};

// What the run notes about the log just read, the last of
// SessionState::log_paths: nothing counted in it, or the log read before.
void after_log(RunState& state, const LogFacts& file);

// What the run notes once every log is read: a session still open, and
// names of the lists that no log held.
void end_of_logs(RunState& state);

}  // namespace tavrin
