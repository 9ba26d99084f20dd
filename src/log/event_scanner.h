// The events of a log: what each line of the five counted kinds holds for
// the accounting, found piece by piece without any state of the run, and
// handed on in batches, in the order of the log, through the ordered queue.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "calendar/timestamp.h"
#include "config/run_config.h"
#include "dostext/piece_reader.h"
#include "log/batch_summary.h"
#include "log/line_classifier.h"
#include "log/ordered_work.h"
#include "os/byte_source.h"

namespace tavrin {

// One counted line. Time stamps are read but never judged here: a bad one
// is an error only where the accounting reaches it, not inside a skipped
// session.
struct Event {
  std::uint32_t line;  // pieces from the batch's base line to this one
  std::uint8_t kind;  // a LineKind from SessionStarted to PacketSent
  std::uint8_t name_length;  // PacketReceivedFrom: bytes of `name` in use;
                             // session lines: bytes of the stamp's text kept
  // SessionStarted, SessionComplete: whether `time` holds the stamp, and
  // whether its date is one the date warnings note (check_date), found
  // as the stamp is read, so that the accounting and the summaries pass
  // over the usual stamp with one test of this byte.
  StampReading stamp;
  // PacketReceivedFrom: the field at column 27 holds more than the name
  // (name_cut_short); unset for the other kinds.
  bool name_cut;
  // PacketReceivedFrom: its bytes, zeros after them. Session lines: the
  // first 8 bytes of the stamp's text (the date), for the operator's
  // messages.
  std::uint64_t name;
  union {
    Timestamp time;  // SessionStarted, SessionComplete with a stamp read
    double amount;  // the three packet kinds
    char stamp_rest[8];  // SessionStarted, SessionComplete without: bytes 8 to 15
  };
};
// Batches hold 4096 of them.
static_assert(sizeof(Event) == 24, "an event stays three words");

// The events of part of a segment, in the order of the log.
struct EventBatch {
  // A batch is 96 KiB; a megabyte of an ordinary log holds 10000 events,
  // two or three batches. Each batch handed in takes the queue's lock:
  // with batches of half the size, 15 threads read a gigabyte 7 % slower
  // (bench/README.md, "Threads: where they waited").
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
  // The batch's first packet-received piece whose name is cut short, held
  // in place as the first Session Started piece is.
  std::array<char, k_piece_length> first_cut_text;
  std::size_t first_cut_length = 0;
  std::array<Event, k_capacity> events;
  // Worked out by the scanning thread when several read (else unusable).
  BatchSummary summary;
};

// The queue of every reading: a segment is a task, its batches are taken
// in the order of the log.
using EventQueue = OrderedBatches<EventBatch>;

// One thread's scanner: reads segment after segment from one source, each
// from where the source stands to the end of its data.
class EventScanner {
 public:
  // `source` is the whole log, or a SegmentReader that is pointed at one
  // segment after another. With a configuration, each batch is summed up
  // before it is handed in, for the run that configuration describes.
  EventScanner(ByteSource& source, std::size_t block_size,
               const RunConfig* summarize_for = nullptr);

  // Scans the segment the source now holds, task `task`, into the queue;
  // a segment that cannot be read to its end fails its task there. False
  // when the queue has stopped: the source is then read no further.
  bool scan(EventQueue& queue, std::size_t task);

 private:
  // The source as the piece reader sees it: its data up to the queue's
  // stop, and the end of the data from then on, so that the reader ends
  // inside the block it holds.
  class StoppableSource : public ByteSource {
   public:
    explicit StoppableSource(ByteSource& source) : source_(source) {}
    std::size_t read(char* buffer, std::size_t size) override {
      return stopped ? 0 : source_.read(buffer, size);
    }
    bool stopped = false;

   private:
    ByteSource& source_;
  };

  // The scan's rare steps, kept out of its loop (the compiler's cold
  // attribute): with them inlined there, a one-thread reading of the
  // benchmark's 64 MiB log runs 4 % more instructions (valgrind).
  //
  // Makes sure the event of piece `number` fits into the batch: its line
  // offset too, handing the batch in and starting the next where it does
  // not. Sets check_at_ to the next piece that must ask; false when the
  // queue has stopped.
  [[gnu::cold]] bool make_room(std::int64_t number);
  // Hands the full batch in and starts the next at piece `number`; false
  // when the queue has stopped.
  bool next_batch(std::int64_t number);
  // Keeps the segment's first Session Started piece, `number`, with the batch.
  [[gnu::cold]] void keep_first_session(std::string_view piece, std::int64_t number);
  // Keeps the batch's first piece whose node name is cut short.
  [[gnu::cold]] void keep_first_cut(std::string_view piece);
  void restart(std::int64_t base_line);
  // Stores the count of the events recorded, and sums them up where asked to.
  void finish();

  StoppableSource source_;
  PieceReader pieces_;
  const RunConfig* summarize_for_;
  EventQueue* queue_ = nullptr;
  std::size_t task_ = 0;
  EventBatch* batch_ = nullptr;  // the batch being filled; null once the queue has stopped
  Event* next_ =
      nullptr;  // where the next event of `batch_` goes; equal to end_ when full or stopped
  Event* end_ = nullptr;
  std::int64_t base_line_ = 0;  // `batch_`'s base line
  // The first piece whose event needs make_room(): up to it, the batch
  // has room and the line offsets fit. One test per event instead of two.
  std::int64_t check_at_ = 0;
  bool session_seen_ = false;  // the segment's first Session Started piece is kept
  std::int64_t unended_event_ = 0;  // the segment's latest event whose piece has no line end
};

}  // namespace tavrin
