// Turns relay logs into the tallies of the node table and the run totals.
//
// A session is opened by a Session Started line inside the date range and
// closed by the next Session Complete line, whose time stamp gives the
// connect time. Connect time and the created and sent bytes go to the node
// of the most recent accepted packet-received line, so a session that spans
// two log files is still accounted as one.
#pragma once

#include <cstdint>
#include <string_view>

#include "calendar/timestamp.h"
#include "config/run_config.h"
#include "driver/diagnostics.h"
#include "dostext/piece_reader.h"
#include "dostext/text_segments.h"
#include "log/node_table.h"

namespace tavrin {

// Why the reader passes over the rest of a session.
enum class SkipCause { None, OutOfRange, FilteredNode };

// One for the whole run; it is never reset between log files.
struct ReaderState {
  bool session_open = false;  // a counted session has started and not completed
  int current_node = 0;  // slot charged with connect time and created and sent bytes
  Timestamp session_start = 0;  // start of the open session

  // For the operator's warnings and messages only; nothing counted
  // depends on them.
  Diagnostics* diagnostics = nullptr;  // where warnings are noted; none when null
  bool packet_in_session = false;  // a packet was received in the open session
  SkipCause skip_cause = SkipCause::None;  // why the latest skip began
  // The log before ended inside a skip, and no session line of this log
  // has been read yet: a Session Complete line now most likely ends the
  // session skipped.
  SkipCause ended_in_skip = SkipCause::None;
};

// How a log is read. The defaults are the program's, but for `threads`,
// which the driver sets: a log of fewer than `threads_from` bytes, or any
// log when there is one thread, is read by the calling thread alone; a bigger one is cut into segments that `threads`
// threads scan at once while the calling thread does the accounting in the
// order of the log. Tests choose tiny sizes to cut short logs many ways.
struct LogReading {
  std::size_t block_size = k_default_block_size;  // bytes per read
  std::size_t threads = 1;  // 0 reads as 1
  std::size_t range_size = k_default_range_size;  // a regular file's segments
  std::size_t stream_block = k_default_stream_block;  // a pipe's segments
  std::uint64_t threads_from = std::uint64_t{4} << 20;
};

// Reads one log to its end. Throws FatalError, with the line number, on a
// broken session sequence (MissingSessionEnd, SessionEndBeforeStart), a bad
// time stamp (InvalidDate) or a 201st node (TooManyNodes), and ReadFailure
// when the log cannot be read to its end: whichever a reading from the
// front meets first. Notes years before 1970, sessions without a packet
// and negative connect times in state.diagnostics. The tallies, the state,
// the error and the warnings are the same for every number of threads and
// every way of cutting the log.
void read_log(ByteSource& file, const RunConfig& config, NodeTable& table, RunTotals& totals,
              ReaderState& state, const LogReading& reading);
void read_log(ByteSource& file, const RunConfig& config, NodeTable& table, RunTotals& totals,
              ReaderState& state, std::size_t block_size = k_default_block_size);

}  // namespace tavrin
