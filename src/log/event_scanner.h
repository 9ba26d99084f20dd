// The scanning of a log: what each line of the five counted kinds holds
// for the accounting, found piece by piece without any state of the run,
// and handed on in batches, in the order of the log, through the ordered
// queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/run_config.h"
#include "dostext/piece_reader.h"
#include "log/event_batch.h"
#include "log/published_names.h"
#include "os/byte_source.h"

namespace tavrin {

// One thread's scanner: reads segment after segment from one source, each
// from where the source stands to the end of its data.
class EventScanner {
 public:
  // `source` is the whole log, or a SegmentReader that is pointed at one
  // segment after another. With a configuration, each batch is summed up
  // before it is handed in, for the run that configuration describes.
  // `dated`: packet events carry the day of their line, for a run that
  // counts per period. With `names`, the sums find the places of their
  // names in the run's index as published there.
  EventScanner(ByteSource& source, std::size_t block_size, const RunConfig* summarize_for = nullptr,
               bool dated = false, const PublishedNames* names = nullptr);

  // Scans the segment the source now holds, task `task`, into the queue;
  // a segment that cannot be read to its end fails its task there. False
  // when the queue has stopped: the source is then read no further.
  // Whether packet events carry the day of their line.
  bool dated() const { return dated_; }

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
  // attribute): inlined there, they cost instructions on every piece
  // (bench/README.md, "One thread: instructions per byte").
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
  // Notes that the event just recorded, of `piece`, has its node name cut
  // short: the batch keeps where, and the first such piece.
  [[gnu::cold]] void keep_cut(std::string_view piece);
  void restart(std::int64_t base_line);
  // Stores the count of the events recorded, and sums them up where asked to.
  void finish();

  StoppableSource source_;
  PieceReader pieces_;
  const RunConfig* summarize_for_;
  const bool dated_;
  const PublishedNames* names_;
  PublishedNames::View view_;  // of names_, brought up to date for each batch summed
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
