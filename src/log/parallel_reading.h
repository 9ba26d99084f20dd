// The reading of a log into its accounting, by one thread or several.
//
// Every reading runs the same stages: an EventScanner turns a segment of
// the log into batches of events, the ordered queue hands the batches to
// the session accounting in the order of the log, and a thread whose
// segment is due does the accounting as it hands its batches in. One
// thread reads the whole log as a single segment, front to back, once;
// several read the segments of TextSegments at once, and each sums up the
// batches it fills (log/batch_summary.h), so that the accounting, one
// thread at a time, mostly takes a batch's sums rather than its events.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dostext/piece_reader.h"
#include "dostext/text_segments.h"
#include "log/session_accounting.h"
#include "os/byte_source.h"

namespace tavrin {

// Below this size a log is read by one thread, so that a small log does
// not pay for starting threads. The benchmark target that holds it: its
// 1 MiB log, with all CPUs, takes 0.95 of the time one thread takes, within
// the limit of 1.05 (bench/README.md, "1 MiB log: all CPUs / one thread").
inline constexpr std::uint64_t k_default_threads_from = std::uint64_t{4} << 20;

// How a log is read. The defaults are the program's, but for `threads`,
// which the driver sets: a log of fewer than `threads_from` bytes, or any
// log when there is one thread, is read by the calling thread alone; a
// bigger one is cut into segments that up to `threads` threads scan at once.
// Tests choose tiny sizes to cut short logs many ways.
struct LogReading {
  std::size_t block_size = k_default_block_size;  // bytes per read
  std::size_t threads = 1;  // 0 reads as 1
  std::size_t range_size = k_default_range_size;  // a regular file's segments
  std::size_t stream_block = k_default_stream_block;  // a pipe's segments
  std::uint64_t threads_from = k_default_threads_from;
};

// The room of the ordered queue for `threads` threads: the tasks under way
// (`window`) and the batches in flight between them.
struct QueueRoom {
  std::size_t window;
  std::size_t batch_limit;
};
QueueRoom queue_room(std::size_t threads);

// Reads the log to its end, or to its 0x1A, into `accounting`. Throws what
// the accounting throws, and ReadFailure when the log cannot be read to its
// end (a file that shrank while read among them): whichever a reading from
// the front meets first. Where memory runs short for the threads, fewer do
// the work, down to the calling thread alone; where the memory for that is
// missing too, std::bad_alloc.
void read_events(ByteSource& file, const LogReading& reading, SessionAccounting& accounting);

}  // namespace tavrin
