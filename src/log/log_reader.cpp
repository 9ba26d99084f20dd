#include "log/log_reader.h"

#include <array>
#include <bit>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/ascii.h"
#include "base/fatal_error.h"
#include "log/line_classifier.h"
#include "log/line_fields.h"
#include "log/ordered_work.h"

namespace tavrin {

namespace {

// What a piece holds for the accounting, found without any state of the
// run: the kind of one of the five counted events and the fields that kind
// needs. Time stamps are read but never judged here: a bad one is an error
// only where the accounting reaches it, not inside a skipped session.
struct Event {
  std::uint32_t line;        // pieces from the batch's base line to this one
  std::uint8_t kind;         // a LineKind from SessionStarted to PacketSent
  std::uint8_t name_length;  // PacketReceivedFrom: bytes of `name` in use;
                             // session lines: bytes of the stamp's text kept
  bool time_read;            // SessionStarted, SessionComplete: `time` holds the stamp
  // PacketReceivedFrom: its bytes, zeros after them. Session lines: the
  // first 8 bytes of the stamp's text (the date), for the operator's
  // messages.
  std::uint64_t name;
  union {
    Timestamp time;  // SessionStarted, SessionComplete with time_read
    double amount;   // the three packet kinds
    char stamp_rest[8];  // SessionStarted, SessionComplete without: bytes 8 to 15
  };
};

// The events of part of a segment, in the order of the log.
struct EventBatch {
  static constexpr std::size_t k_capacity = 2048;
  std::int64_t base_line = 0;   // pieces of the segment before the events' count starts
  std::size_t count = 0;
  bool ends_segment = false;    // the segment's last batch
  std::int64_t segment_pieces = 0;  // with ends_segment: the pieces of the segment
  bool ends_text = false;       // with ends_segment: a 0x1A ended the text in it
  std::array<Event, k_capacity> events;
};

// Where an EventScanner's batches go.
class EventOutput {
 public:
  virtual ~EventOutput() = default;
  // Takes a full batch (or, with `last`, the segment's last one) and gives
  // the batch to fill next, unless `last`.
  virtual EventBatch* hand_in(EventBatch* full, bool last) = 0;
  // The reading of the segment failed after the events of `partial`.
  virtual void fail(EventBatch* partial, std::exception_ptr failure) = 0;
};

// Turns the pieces of a segment into events.
class EventScanner {
 public:
  void scan(PieceReader& pieces, EventBatch* batch, EventOutput& output) {
    batch_ = batch;
    output_ = &output;
    reading_ = true;
    restart(0);
    std::int64_t pieces_read = 0;
    try {
      pieces_read = pieces.for_each_marked([this](std::string_view piece, const PieceMarks& marks, std::int64_t number) {
        const LineKind kind = classify_event(piece, marks);
        if (kind != LineKind::Other) add(kind, piece, number);
      });
    } catch (...) {
      if (!reading_) throw;
      finish();
      output.fail(batch_, std::current_exception());
      return;
    }
    finish();
    batch_->ends_segment = true;
    batch_->segment_pieces = pieces_read;
    batch_->ends_text = pieces.met_end_mark();
    output.hand_in(batch_, true);
  }

 private:
  static constexpr std::int64_t k_max_offset = std::numeric_limits<std::uint32_t>::max();

  // The event of piece `number` of the segment.
  void add(LineKind kind, std::string_view piece, std::int64_t number) {
    if (next_ == end_ || number - base_line_ > k_max_offset) {
      finish();
      reading_ = false;  // an exception from the output is the accounting's
      batch_ = output_->hand_in(batch_, false);
      reading_ = true;
      restart(number);
    }
    record(*next_++, kind, piece, number - base_line_);
  }

  void restart(std::int64_t base_line) {
    batch_->base_line = base_line;
    batch_->count = 0;
    batch_->ends_segment = false;
    batch_->segment_pieces = 0;
    batch_->ends_text = false;
    base_line_ = base_line;
    next_ = batch_->events.data();
    end_ = next_ + batch_->events.size();
  }

  // Stores the count of the events recorded.
  void finish() { batch_->count = static_cast<std::size_t>(next_ - batch_->events.data()); }

  static void record(Event& event, LineKind kind, std::string_view piece, std::int64_t offset) {
    event.line = static_cast<std::uint32_t>(offset);
    event.kind = static_cast<std::uint8_t>(kind);
    switch (kind) {
      case LineKind::SessionStarted:
      case LineKind::SessionComplete: {
        event.time_read = read_timestamp(piece, 0, 3, 6, 10, 13, -1, event.time);
        // The stamp's text, for a message: the date always, the rest where
        // the stamp could not be read.
        const std::size_t kept = std::min<std::size_t>(piece.size(), event.time_read ? 8 : 16);
        event.name_length = static_cast<std::uint8_t>(kept);
        event.name = 0;
        std::memcpy(&event.name, piece.data(), std::min<std::size_t>(kept, 8));
        if (!event.time_read && kept > 8) std::memcpy(event.stamp_rest, piece.data() + 8, kept - 8);
        break;
      }
      case LineKind::PacketReceivedFrom: {
        const std::string_view name = node_name_from_line(piece);
        event.name_length = static_cast<std::uint8_t>(name.size());
        event.name = 0;
        if (!name.empty()) std::memcpy(&event.name, name.data(), name.size());
        event.amount = received_amount(piece);
        break;
      }
      case LineKind::PacketCreated:
        event.amount = created_amount(piece);
        break;
      case LineKind::PacketSent:
        event.amount = sent_amount(piece);
        break;
      default:
        break;
    }
  }

  EventBatch* batch_ = nullptr;  // the batch being filled
  EventOutput* output_ = nullptr;
  Event* next_ = nullptr;  // where the next event of `batch_` goes
  Event* end_ = nullptr;
  std::int64_t base_line_ = 0;  // `batch_`'s base line
  bool reading_ = true;  // an exception now comes from the reading
};

// The accounting: the events of a log in its order, against the state of
// the run. Everything here depends on what came before.
class LogPass {
 public:
  LogPass(const RunConfig& config, NodeTable& table, RunTotals& totals, ReaderState& state)
      : config_(config), table_(table), totals_(totals), state_(state) {}

  void take(const EventBatch& batch) {
    const std::int64_t base = line_base_ + batch.base_line;
    for (std::size_t i = 0; i < batch.count; ++i) {
      const Event& event = batch.events[i];
      line_number_ = base + event.line;
      handle(event);
    }
    if (batch.ends_segment) {
      line_base_ += batch.segment_pieces;
      line_number_ = line_base_;
      text_ended_ = batch.ends_text;
    }
  }

  // A 0x1A byte has ended the text: nothing after it counts.
  bool text_ended() const { return text_ended_; }

  // The log has been read to its end.
  void end_of_log() {
    if (skipping_) state_.ended_in_skip = state_.skip_cause;
  }

 private:
  void handle(const Event& event) {
    const auto kind = static_cast<LineKind>(event.kind);
    if (skipping_) {
      // The Session Complete line that ends a skip is consumed unread.
      if (kind == LineKind::SessionComplete) skipping_ = false;
      return;
    }
    switch (kind) {
      case LineKind::SessionStarted:
        session_started(event);
        break;
      case LineKind::SessionComplete:
        session_complete(event);
        break;
      case LineKind::PacketReceivedFrom:
        packet_received(event);
        break;
      case LineKind::PacketCreated:
        charge(&NodeRecord::bytes_created, &RunTotals::bytes_created, event.amount);
        break;
      case LineKind::PacketSent:
        charge(&NodeRecord::bytes_sent, &RunTotals::bytes_sent, event.amount);
        break;
      default:
        break;
    }
  }

  // Passes over everything up to and including the next Session Complete
  // line, or to the end of the file, whatever the lines in between hold.
  void skip_to_session_end(SkipCause cause) {
    skipping_ = true;
    state_.skip_cause = cause;
    state_.ended_in_skip = SkipCause::None;  // a skip of this log is no longer the last
  }

  // The time stamp of a session line; a bad one ends the run, reported at
  // its line.
  Timestamp session_time(const Event& event) {
    char text[16];
    const std::size_t length = event.name_length;
    std::memcpy(text, &event.name, 8);
    if (!event.time_read) {
      std::memcpy(text + 8, event.stamp_rest, 8);
      throw FatalError(ErrorCode::InvalidDate, line_number_,
                       invalid_time_stamp(std::string_view(text, length)));
    }
    if (state_.diagnostics != nullptr) {
      state_.diagnostics->check_year(line_number_, std::string_view(text, length));
    }
    return event.time;
  }

  void session_started(const Event& event) {
    const Timestamp t = session_time(event);
    state_.ended_in_skip = SkipCause::None;
    if (!in_date_range(config_, t)) return skip_to_session_end(SkipCause::OutOfRange);
    if (state_.session_open) throw FatalError(ErrorCode::MissingSessionEnd, line_number_);
    state_.session_open = true;
    ++totals_.sessions;
    state_.session_start = t;
    state_.packet_in_session = false;
  }

  void session_complete(const Event& event) {
    const Timestamp t = session_time(event);
    if (!state_.session_open) {
      const SkipCause skipped = state_.ended_in_skip;
      if (skipped == SkipCause::None) throw FatalError(ErrorCode::SessionEndBeforeStart, line_number_);
      throw FatalError(ErrorCode::SessionEndBeforeStart, line_number_,
                       end_after_uncounted_session(skipped == SkipCause::OutOfRange));
    }
    state_.ended_in_skip = SkipCause::None;
    // Durations are 32-bit two's-complement sums: a completion stamped
    // before its start lowers the connect time.
    const auto duration = static_cast<std::uint32_t>(t) - static_cast<std::uint32_t>(state_.session_start);
    NodeRecord& node = table_[static_cast<std::size_t>(state_.current_node)];
    node.connect_seconds = static_cast<std::int32_t>(static_cast<std::uint32_t>(node.connect_seconds) + duration);
    totals_.connect_seconds =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(totals_.connect_seconds) + duration);
    state_.session_open = false;
    if (Diagnostics* diagnostics = state_.diagnostics) {
      if (!state_.packet_in_session) {
        diagnostics->session_without_packet(line_number_, node.empty() ? std::string_view() : node.name);
      }
      if (static_cast<std::int32_t>(duration) < 0) {
        diagnostics->negative_connect_time(line_number_, static_cast<std::int32_t>(duration));
      }
    }
  }

  void packet_received(const Event& event) {
    const int slot = node_slot(event);
    if (slot < 0) {
      // Only a counted session is taken back off the count, so the session
      // count never falls below zero.
      if (state_.session_open) --totals_.sessions;
      state_.session_open = false;
      return skip_to_session_end(SkipCause::FilteredNode);
    }
    state_.current_node = slot;
    state_.packet_in_session = true;
    NodeRecord& node = table_[static_cast<std::size_t>(slot)];
    ++node.times_on;
    node.bytes_received += event.amount;
    totals_.bytes_received += event.amount;
  }

  void charge(double NodeRecord::*node_field, double RunTotals::*total_field, double amount) {
    table_[static_cast<std::size_t>(state_.current_node)].*node_field += amount;
    totals_.*total_field += amount;
  }

  // The slot of the node a packet-received line names, found or added, or
  // -1 when the lists filter the node out. A name met before in the run is
  // found in the table's index by its bytes, without asking the lists or
  // the table again.
  int node_slot(const Event& event) {
    NameIndex& names = table_.names();
    const int place = names.find(event.name, event.name_length);
    if (place != NameIndex::k_not_met) return place;  // a slot, or k_filtered_out
    const std::string_view name(reinterpret_cast<const char*>(&event.name), event.name_length);
    if (!node_selected(config_, name)) {
      names.set(event.name, event.name_length, NameIndex::k_filtered_out);
      return -1;
    }
    return find_or_add_node(table_, name, line_number_);
  }

  const RunConfig& config_;
  NodeTable& table_;
  RunTotals& totals_;
  ReaderState& state_;
  std::int64_t line_number_ = 0;  // pieces read from this file, up to the event at hand
  std::int64_t line_base_ = 0;    // pieces of the segments already taken
  bool skipping_ = false;  // inside a session that is not counted
  bool text_ended_ = false;

};

// Hands the batches straight to the accounting, on the same thread.
class DirectOutput : public EventOutput {
 public:
  explicit DirectOutput(LogPass& pass) : pass_(pass) {}
  EventBatch* hand_in(EventBatch* full, bool) override {
    pass_.take(*full);
    return full;
  }
  void fail(EventBatch* partial, std::exception_ptr failure) override {
    pass_.take(*partial);
    std::rethrow_exception(failure);
  }

 private:
  LogPass& pass_;
};

// Reads a text's pieces on this thread and accounts for them as they come.
void read_alone(PieceReader& pieces, LogPass& pass) {
  EventBatch batch;
  DirectOutput output(pass);
  EventScanner().scan(pieces, &batch, output);
}

using EventQueue = OrderedBatches<EventBatch>;

// The most threads that work on a stream.
constexpr std::size_t k_stream_threads = 4;

// The most memory the batches of events in flight may take.
constexpr std::size_t k_batch_memory = std::size_t{16} << 20;

// Thrown inside a worker when the queue has been stopped.
struct Stopped {};

// Hands one task's batches to the queue.
class QueueOutput : public EventOutput {
 public:
  QueueOutput(EventQueue& queue, std::size_t task) : queue_(queue), task_(task) {}
  EventBatch* hand_in(EventBatch* full, bool last) override {
    EventBatch* next = queue_.hand_in(task_, full, last);
    if (next == nullptr && !last) throw Stopped{};
    return next;
  }
  void fail(EventBatch* partial, std::exception_ptr failure) override {
    queue_.fail(task_, partial, failure);
  }

 private:
  EventQueue& queue_;
  std::size_t task_;
};

// One worker thread: takes segment after segment and scans it into the queue.
void scan_segments(TextSegments& segments, EventQueue& queue, const LogReading& reading) {
  try {
    SegmentReader reader;
    PieceReader pieces(reader, reading.block_size, &event_marks());
    EventScanner scanner;
    for (;;) {
      std::size_t task = 0;
      if (!segments.next(reader, task)) {
        queue.set_task_count(segments.count());
        return;
      }
      EventBatch* batch = queue.start(task);
      if (batch == nullptr) return;
      pieces.restart();
      QueueOutput output(queue, task);
      scanner.scan(pieces, batch, output);
    }
  } catch (const Stopped&) {
  } catch (...) {
    // Nothing of the log: memory or threads ran out. The accounting stops.
    queue.abandon(std::current_exception());
  }
}

// Reads the segments from `first` on with `threads` threads, this one
// among them; the accounting is done in order by whichever thread hands in
// the batch that is due.
void read_together(TextSegments& segments, std::size_t first, std::size_t threads,
                   const LogReading& reading, LogPass& pass) {
  // Room for the events of every segment under way, so that a thread seldom
  // waits inside one: a megabyte of an ordinary log holds 7000 events, four
  // batches; one of nothing but events eight times as many.
  const std::size_t batch_limit = std::min(24 * threads, k_batch_memory / sizeof(EventBatch));
  const std::size_t window = std::max<std::size_t>(1, std::min(2 * threads, batch_limit / 6));
  EventQueue queue(first, window, batch_limit, [&pass](EventBatch& batch) {
    pass.take(batch);
    return !pass.text_ended();
  });
  if (segments.count() != TextSegments::k_count_unknown) queue.set_task_count(segments.count());
  std::vector<std::thread> helpers;
  struct Join {
    EventQueue& queue;
    std::vector<std::thread>& helpers;
    ~Join() {
      queue.stop();
      for (std::thread& helper : helpers) helper.join();
    }
  } join{queue, helpers};
  try {
    for (std::size_t i = 1; i < threads; ++i) {
      helpers.emplace_back(scan_segments, std::ref(segments), std::ref(queue), std::cref(reading));
    }
  } catch (const std::system_error&) {
    // Fewer threads than asked for: the work is shared among those there are.
  }
  scan_segments(segments, queue, reading);
  queue.finish();
}

// Reads the log to its end, or to its 0x1A, into `pass`.
void read_into(ByteSource& file, const LogReading& reading, LogPass& pass) {
  const std::size_t threads = reading.threads;
  const PositionalSource* positional = file.positional();
  if (threads <= 1 || (positional != nullptr && positional->size() < reading.threads_from)) {
    PieceReader pieces(file, reading.block_size, &event_marks());
    read_alone(pieces, pass);
    return;
  }
  TextSegments segments(file, reading.range_size, reading.stream_block);
  std::size_t first = 0;  // the first segment for the threads
  if (positional == nullptr) {
    // How big a stream is shows only as it is read: its first blocks are
    // read here, alone, and threads start only for a bigger one.
    SegmentReader reader;
    PieceReader pieces(reader, reading.block_size, &event_marks());
    while (segments.stream_bytes() < reading.threads_from) {
      std::size_t index = 0;
      if (!segments.next(reader, index)) return;
      pieces.restart();
      read_alone(pieces, pass);
      if (pass.text_ended() || index + 1 == segments.count()) return;
      first = index + 1;
    }
  }
  // No more threads than segments; and a stream is read one block at a
  // time, which a few threads keep up with: more would only wait their turn.
  read_together(segments, first,
                positional != nullptr ? std::min(threads, segments.count())
                                      : std::min<std::size_t>(threads, k_stream_threads),
                reading, pass);
}

}  // namespace

void read_log(ByteSource& file, const RunConfig& config, NodeTable& table, RunTotals& totals,
              ReaderState& state, const LogReading& reading) {
  LogPass pass(config, table, totals, state);
  read_into(file, reading, pass);
  pass.end_of_log();
}

void read_log(ByteSource& file, const RunConfig& config, NodeTable& table, RunTotals& totals,
              ReaderState& state, std::size_t block_size) {
  LogReading reading;
  reading.block_size = block_size;
  read_log(file, config, table, totals, state, reading);
}

}  // namespace tavrin
