// The events of a log in batches, as a scanning thread hands them on
// through the ordered queue, each with its summary.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "dostext/piece_reader.h"
#include "log/batch_summary.h"
#include "log/event.h"
#include "log/ordered_work.h"

namespace tavrin {

// The events of part of a segment, in the order of the log.
struct EventBatch {
  // A megabyte of an ordinary log holds two or three batches. Each batch
  // handed in takes the queue's lock: smaller batches read more slowly
  // with many threads (bench/README.md, "Threads: where they waited").
  static constexpr std::size_t k_capacity = 4096;
  std::int64_t base_line = 0;  // pieces of the segment before the events' count starts
  std::size_t count = 0;
  bool ends_segment = false;  // the segment's last batch
  std::int64_t segment_pieces = 0;  // with ends_segment: the pieces of the segment
  bool ends_text = false;  // with ends_segment: a 0x1A ended the text in it
  // With ends_segment: the segment's last piece, where it holds an event
  // and has no line end; else 0.
  std::int64_t unended_piece = 0;
  // The segment's first Session Started piece, where this batch holds it:
  // held in place, so that a thread that scans needs no memory as it goes.
  std::array<char, k_piece_length> first_session_text;
  std::size_t first_session_length = 0;
  std::int64_t first_session_piece = 0;
  // The packet-received events whose node name is cut short
  // (name_cut_short), by their place in `events`, and the first one's
  // piece, held in place as the first Session Started piece is.
  std::array<char, k_piece_length> first_cut_text;
  std::size_t first_cut_length = 0;
  std::size_t cut_count = 0;
  std::array<std::uint16_t, k_capacity> cuts;
  std::array<Event, k_capacity> events;
  // Worked out by the scanning thread when several read (else unusable).
  BatchSummary summary;
};

// The queue of every reading: a segment is a task, its batches are taken
// in the order of the log.
using EventQueue = OrderedBatches<EventBatch>;

}  // namespace tavrin
