#include "log/log_reader.h"

#include <array>
#include <bit>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/ascii.h"
#include "base/fatal_error.h"
#include "log/line_classifier.h"
#include "log/ordered_work.h"

namespace tavrin {

namespace {

constexpr std::size_t k_name_column = 27;
constexpr std::size_t k_name_length = 8;

// A node name's characters, looked up for every byte rather than tested.
constexpr auto k_name_chars = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = is_letter_or_digit(static_cast<char>(c));
  return table;
}();

// Where `piece` holds `marker` at `start`, byte for byte.
bool marker_at(std::string_view piece, std::size_t start, std::string_view marker) {
  if (start + marker.size() > piece.size()) return false;
  for (std::size_t k = 0; k < marker.size(); ++k) {
    if (piece[start + k] != marker[k]) return false;
  }
  return true;
}

// A marker that an amount follows, with what its search needs to know.
struct Marker {
  std::string_view text;
  std::size_t pivot;  // the place of its first punctuation byte, else 0
  std::size_t lead;   // how many of its first bytes are neither digits nor points
};

constexpr Marker marker_of(std::string_view text) {
  Marker m{text, 0, 0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ' ' && !is_letter_or_digit(text[i])) {
      m.pivot = i;
      break;
    }
  }
  while (m.lead < text.size() && !is_digit(text[m.lead]) && text[m.lead] != '.') ++m.lead;
  return m;
}

constexpr Marker k_received_marker = marker_of(" : ");
constexpr Marker k_created_marker = marker_of("ted (");
constexpr Marker k_sent_marker = marker_of("ent (");

// The amount after the first occurrence of `marker` in `piece`.
double amount_after(std::string_view piece, const Marker& marker);

// The first occurrence of `marker` in `piece`. The search runs on the
// marker's first punctuation byte, which is rare in a log line, rather than
// on its first byte, which is often a blank; every occurrence has that byte
// at the same place, so the first verified one is the first occurrence.
std::size_t find_marker(std::string_view piece, const Marker& m) {
  const std::string_view marker = m.text;
  const std::size_t pivot = m.pivot;
  const char* p = piece.data();
  const std::size_t n = piece.size();
  const char wanted = marker[pivot];
  for (std::size_t i = pivot; i < n;) {
    const void* hit = std::memchr(p + i, wanted, n - i);
    if (hit == nullptr) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - p);
    if (marker_at(piece, at - pivot, marker)) return at - pivot;
    i = at + 1;
  }
  return std::string_view::npos;
}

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
  // With ends_segment: the segment's last piece, where it holds an event
  // and has no line end; else 0.
  std::int64_t unended_piece = 0;
  // The segment's first Session Started piece, where this batch holds it:
  // held in place, so that a thread that scans needs no memory as it goes.
  std::array<char, k_piece_length> first_session_text;
  std::size_t first_session_length = 0;
  std::int64_t first_session_piece = 0;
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
    session_seen_ = false;
    last_event_ = 0;
    last_event_unended_ = false;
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
    batch_->unended_piece = last_event_unended_ && last_event_ == pieces_read ? last_event_ : 0;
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
    last_event_ = number;
    last_event_unended_ = piece.back() != '\n';
    if (kind == LineKind::SessionStarted && !session_seen_) {
      session_seen_ = true;
      batch_->first_session_length = std::min(piece.size(), k_piece_length);
      std::memcpy(batch_->first_session_text.data(), piece.data(), batch_->first_session_length);
      batch_->first_session_piece = number;
    }
  }

  void restart(std::int64_t base_line) {
    batch_->base_line = base_line;
    batch_->count = 0;
    batch_->ends_segment = false;
    batch_->segment_pieces = 0;
    batch_->ends_text = false;
    batch_->unended_piece = 0;
    batch_->first_session_length = 0;
    batch_->first_session_piece = 0;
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
        const std::optional<Timestamp> stamp = read_timestamp(piece, k_session_line_stamp);
        event.time_read = stamp.has_value();
        if (stamp) event.time = *stamp;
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
        event.amount = amount_after(piece, k_received_marker);
        break;
      }
      case LineKind::PacketCreated:
        event.amount = amount_after(piece, k_created_marker);
        break;
      case LineKind::PacketSent:
        event.amount = amount_after(piece, k_sent_marker);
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
  bool session_seen_ = false;  // the segment's first Session Started piece is kept
  std::int64_t last_event_ = 0;  // the piece of the segment's latest event
  bool last_event_unended_ = false;  // that piece has no line end
};

// The accounting: the events of a log in its order, against the state of
// the run. Everything here depends on what came before.
class LogPass {
 public:
  LogPass(const RunConfig& config, NodeTable& table, RunTotals& totals, ReaderState& state)
      : config_(config), table_(table), totals_(totals), state_(state) {}

  void take(const EventBatch& batch) {
    const std::int64_t base = line_base_ + batch.base_line;
    events_ += batch.count;
    for (std::size_t i = 0; i < batch.count; ++i) {
      const Event& event = batch.events[i];
      line_number_ = base + event.line;
      // The log's first Session Started line is the first of its segment,
      // kept with the batch that holds it; taken when its turn comes, so
      // that an error before it leaves it untaken whatever the threads.
      if (!first_session_taken_ && event.kind == static_cast<std::uint8_t>(LineKind::SessionStarted)) {
        first_session_taken_ = true;
        state_.first_session_line.assign(batch.first_session_text.data(), batch.first_session_length);
        state_.first_session_line_number = line_number_;
      }
      handle(event);
    }
    // Only a segment with pieces holds the log's last line.
    if (batch.ends_segment && batch.segment_pieces != 0) {
      const std::int64_t unended = batch.unended_piece == 0 ? 0 : line_base_ + batch.unended_piece;
      unended_line_ = unended != 0 && unended == counted_line_ ? unended : 0;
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
    state_.events_in_log = events_;
    if (unended_line_ != 0 && state_.diagnostics != nullptr) {
      state_.diagnostics->unended_last_line(unended_line_);
    }
  }

 private:
  void handle(const Event& event) {
    const auto kind = static_cast<LineKind>(event.kind);
    if (skipping_) {
      // The Session Complete line that ends a skip is consumed unread.
      if (kind == LineKind::SessionComplete) skipping_ = false;
      // A name of the include or exclude lines met in a session not
      // counted is still a name the log holds.
      if (kind == LineKind::PacketReceivedFrom && state_.diagnostics != nullptr &&
          state_.diagnostics->names_unmet()) {
        state_.diagnostics->name_met(event.name, event.name_length);
      }
      return;
    }
    counted_line_ = line_number_;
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
      state_.diagnostics->check_date(line_number_, std::string_view(text, length));
    }
    return event.time;
  }

  void session_started(const Event& event) {
    const Timestamp t = session_time(event);
    state_.ended_in_skip = SkipCause::None;
    if (!in_date_range(config_, t)) return skip_to_session_end(SkipCause::OutOfRange);
    if (state_.session_open) throw FatalError(ErrorCode::MissingSessionEnd, line_number_, open_session());
    state_.session_open = true;
    state_.session_start_line = line_number_;
    state_.session_start_log = state_.log_paths.empty() ? 0 : state_.log_paths.size() - 1;
    ++totals_.sessions;
    state_.session_start = t;
    state_.packet_in_session = false;
  }

  // Where the open session started, and its node, for the message of a
  // second start.
  std::string open_session() const {
    const bool other_log = state_.session_start_log + 1 < state_.log_paths.size();
    const NodeRecord& node = table_[static_cast<std::size_t>(state_.current_node)];
    return second_session_start(state_.session_start_line,
                                other_log ? std::string_view(state_.log_paths[state_.session_start_log])
                                          : std::string_view(),
                                state_.packet_in_session ? std::string_view(node.name) : std::string_view());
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
  // -1 when the lists filter the node out. A name met before in this log is
  // looked up by its bytes among those met, without asking the lists or the
  // table again: neither answer changes while a log is read.
  int node_slot(const Event& event) {
    std::size_t i = static_cast<std::size_t>(((event.name + event.name_length) * 0x9E3779B97F4A7C15ULL) >> 54);
    for (;; i = (i + 1) % k_known_names) {
      const KnownName& known = known_names_[i];
      if (known.name == event.name && known.length == event.name_length) return known.slot;
      if (known.length == k_no_name) break;
    }
    if (state_.diagnostics != nullptr && state_.diagnostics->names_unmet()) {
      state_.diagnostics->name_met(event.name, event.name_length);
    }
    const std::string_view name(reinterpret_cast<const char*>(&event.name), event.name_length);
    const int slot = node_selected(config_, name) ? find_or_add_node(table_, totals_, name, line_number_) : -1;
    // Half full at most, so that a name is found or missed in a few steps;
    // names beyond that are looked up afresh every time.
    if (known_count_ < k_known_names / 2) {
      known_names_[i] = KnownName{event.name, event.name_length, static_cast<std::int16_t>(slot)};
      ++known_count_;
    }
    return slot;
  }

  const RunConfig& config_;
  NodeTable& table_;
  RunTotals& totals_;
  ReaderState& state_;
  std::int64_t line_number_ = 0;  // pieces read from this file, up to the event at hand
  std::int64_t line_base_ = 0;    // pieces of the segments already taken
  bool skipping_ = false;  // inside a session that is not counted
  bool text_ended_ = false;
  std::uint64_t events_ = 0;  // of this log
  bool first_session_taken_ = false;
  std::int64_t counted_line_ = 0;  // the line of the latest event counted
  std::int64_t unended_line_ = 0;  // a last line without a line end, counted; else 0

  static constexpr std::uint8_t k_no_name = 0xFF;  // the length of an empty entry
  static constexpr std::size_t k_known_names = 1024;  // 2 to the 10th: the hash's 10 bits
  struct KnownName {
    std::uint64_t name = 0;
    std::uint8_t length = k_no_name;
    std::int16_t slot = -1;
  };
  std::array<KnownName, k_known_names> known_names_{};
  std::size_t known_count_ = 0;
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

// What one thread reads segments with, made before it takes one, so that a
// thread that finds too little memory for them leaves its share to others.
struct SegmentScanner {
  SegmentReader reader;
  PieceReader pieces;
  EventScanner scanner;
  SegmentScanner(TextSegments& segments, const LogReading& reading)
      : pieces(reader, reading.block_size, &event_marks()) {
    segments.prepare(reader);
  }
};

// Takes segment after segment and scans it into the queue.
void scan_segments(TextSegments& segments, EventQueue& queue, SegmentScanner& own) {
  try {
    for (;;) {
      std::size_t task = 0;
      if (!segments.next(own.reader, task)) {
        queue.set_task_count(segments.count());
        return;
      }
      EventBatch* batch = queue.start(task);
      if (batch == nullptr) return;
      own.pieces.restart();
      QueueOutput output(queue, task);
      own.scanner.scan(own.pieces, batch, output);
    }
  } catch (const Stopped&) {
  } catch (...) {
    // Nothing of the log: the accounting stops.
    queue.abandon(std::current_exception());
  }
}

// A helper thread; without the memory for its readers it takes no segment.
void help_scan(TextSegments& segments, EventQueue& queue, const LogReading& reading) {
  std::unique_ptr<SegmentScanner> own;
  try {
    own = std::make_unique<SegmentScanner>(segments, reading);
  } catch (const std::bad_alloc&) {
    return;
  }
  scan_segments(segments, queue, *own);
}

// Reads the segments from `first` on with up to `threads` threads, this one
// among them; the accounting is done in order by whichever thread hands in
// the batch that is due. False, with nothing read, when there is not the
// memory for the queue of their events.
bool read_together(TextSegments& segments, std::size_t first, std::size_t threads,
                   const LogReading& reading, SegmentScanner& own, LogPass& pass) {
  // Room for the events of every segment under way, so that a thread seldom
  // waits inside one: a megabyte of an ordinary log holds 7000 events, four
  // batches; one of nothing but events eight times as many.
  const std::size_t batch_limit = std::min(24 * threads, k_batch_memory / sizeof(EventBatch));
  const std::size_t window = std::max<std::size_t>(1, std::min(2 * threads, batch_limit / 6));
  std::unique_ptr<EventQueue> made;
  std::vector<std::thread> helpers;
  try {
    made = std::make_unique<EventQueue>(first, window, batch_limit, [&pass](EventBatch& batch) {
      pass.take(batch);
      return !pass.text_ended();
    });
    helpers.reserve(threads);
  } catch (const std::bad_alloc&) {
    return false;
  }
  EventQueue& queue = *made;
  if (segments.count() != TextSegments::k_count_unknown) queue.set_task_count(segments.count());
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
      helpers.emplace_back(help_scan, std::ref(segments), std::ref(queue), std::cref(reading));
    }
  } catch (const std::system_error&) {
    // Fewer threads than asked for: the work is shared among those there are.
  } catch (const std::bad_alloc&) {
  }
  scan_segments(segments, queue, own);
  queue.finish();
  return true;
}

// Reads the segments that are left one after the other on this thread.
void read_segments_alone(TextSegments& segments, SegmentScanner& own, LogPass& pass) {
  std::size_t index = 0;
  while (!pass.text_ended() && segments.next(own.reader, index)) {
    own.pieces.restart();
    read_alone(own.pieces, pass);
  }
}

// Reads the log to its end, or to its 0x1A, into `pass`. Where memory runs
// short for the threads, fewer do the work, down to this thread alone;
// where the memory for reading alone is missing too, std::bad_alloc.
void read_into(ByteSource& file, const LogReading& reading, LogPass& pass) {
  const std::size_t threads = reading.threads;
  const PositionalSource* positional = file.positional();
  auto read_whole = [&] {
    SizeCheckedSource checked(file);
    PieceReader pieces(checked, reading.block_size, &event_marks());
    read_alone(pieces, pass);
  };
  if (threads <= 1 || (positional != nullptr && positional->size() < reading.threads_from)) {
    return read_whole();
  }
  std::unique_ptr<TextSegments> cut;
  std::unique_ptr<SegmentScanner> own;
  try {
    cut = std::make_unique<TextSegments>(file, reading.range_size, reading.stream_block);
    own = std::make_unique<SegmentScanner>(*cut, reading);
  } catch (const std::bad_alloc&) {
    own.reset();
    cut.reset();
    return read_whole();
  }
  TextSegments& segments = *cut;
  std::size_t first = 0;  // the first segment for the threads
  if (positional == nullptr) {
    // How big a stream is shows only as it is read: its first blocks are
    // read here, alone, and threads start only for a bigger one.
    while (segments.stream_bytes() < reading.threads_from) {
      std::size_t index = 0;
      if (!segments.next(own->reader, index)) return;
      own->pieces.restart();
      read_alone(own->pieces, pass);
      if (pass.text_ended() || index + 1 == segments.count()) return;
      first = index + 1;
    }
  }
  // No more threads than segments; and a stream is read one block at a
  // time, which a few threads keep up with: more would only wait their turn.
  const std::size_t wanted = positional != nullptr ? std::min(threads, segments.count())
                                                   : std::min<std::size_t>(threads, k_stream_threads);
  if (!read_together(segments, first, wanted, reading, *own, pass)) read_segments_alone(segments, *own, pass);
}

}  // namespace

void read_log(ByteSource& file, const RunConfig& config, NodeTable& table, RunTotals& totals,
              ReaderState& state, const LogReading& reading) {
  state.events_in_log = 0;
  state.first_session_line.clear();
  // Room for any piece before threads start, which may leave little memory
  // for the accounting to take.
  state.first_session_line.reserve(k_piece_length);
  state.first_session_line_number = 0;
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

std::string_view node_name_from_line(std::string_view piece) {
  if (piece.size() <= k_name_column) return {};
  const std::string_view field = piece.substr(k_name_column, k_name_length);
  std::size_t n = 0;
  while (n < field.size() && k_name_chars[static_cast<unsigned char>(field[n])]) ++n;
  return field.substr(0, n);
}

double amount_after_marker(std::string_view piece, std::string_view marker) {
  if (marker.empty()) return 0.0;
  return amount_after(piece, marker_of(marker));
}

namespace {

// How many of the 8 bytes at `p` are digits before the first that is not,
// with their value in `value`. The eight bytes are tested and converted at
// once: a digit is a byte whose high nibble is 3 and low nibble below 10.
std::size_t leading_digits(const char* p, std::uint64_t& value) {
  std::uint64_t chunk;
  std::memcpy(&chunk, p, 8);
  if constexpr (std::endian::native != std::endian::little) {
    value = 0;
    std::size_t n = 0;
    while (n < 8 && is_digit(p[n])) value = value * 10 + static_cast<unsigned>(p[n++] - '0');
    return n;
  }
  const std::uint64_t t = chunk ^ 0x3030303030303030ULL;
  const std::uint64_t low = t & 0x0F0F0F0F0F0F0F0FULL;
  const std::uint64_t not_digit =
      (t & 0xF0F0F0F0F0F0F0F0ULL) | ((low + 0x0606060606060606ULL) & 0x1010101010101010ULL);
  const std::size_t n = not_digit == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(not_digit)) / 8;
  if (n == 0) {
    value = 0;
    return 0;
  }
  // The n digits moved to the top bytes, zeros in front of them, then
  // pairs, quads and octets of digits combined.
  std::uint64_t v = low << (8 * (8 - n));
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFULL;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFULL;
  v = (v * 10000 + (v >> 32)) & 0x00000000FFFFFFFFULL;
  value = v;
  return n;
}

// The same, moving `position` past the digits.
std::size_t leading_digits(const char* p, std::uint64_t& value, std::size_t& position) {
  const std::size_t n = leading_digits(p, value);
  position += n;
  return n;
}

// The double nearest to `number` (digits, with at most one point among
// them), ties to even: the value every system reads from the same log.
double decimal_value(std::string_view number) {
  // With a point and at most 19 digits in all, the digits form an integer
  // m exactly. An m of 2^53 or less over a power of ten up to 10^19 is a
  // quotient of two doubles that hold their values exactly, and one
  // division rounds it correctly, unless the arithmetic runs in a wider
  // format and so rounds twice.
  constexpr std::uint64_t k_exact_limit = std::uint64_t{1} << 53;
  constexpr double k_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
  const std::size_t point = number.find('.');
  if (FLT_EVAL_METHOD == 0 && point != std::string_view::npos && number.size() <= 20) {
    std::uint64_t m = 0;
    for (const char c : number) {
      if (c != '.') m = m * 10 + static_cast<unsigned>(c - '0');
    }
    if (m <= k_exact_limit) return static_cast<double>(m) / k_powers[number.size() - 1 - point];
  }
  // Longer numbers, rare in a log: the C library's conversion, which rounds
  // correctly on the systems the program is built for (the program never
  // sets a locale, so the point is the decimal point). Past the range of a
  // double, which no piece of 80 characters can reach, it gives infinity or
  // zero.
  const std::string text(number);
  return std::strtod(text.c_str(), nullptr);
}

double amount_after(std::string_view piece, const Marker& marker) {
  const std::size_t at = find_marker(piece, marker);
  if (at == std::string_view::npos) return 0.0;
  // The number begins at the first digit or point from the marker's start;
  // the marker's own leading bytes are known to be neither.
  std::size_t i = at + marker.lead;
  while (i < piece.size() && !is_digit(piece[i]) && piece[i] != '.') ++i;

  const std::size_t start = i;
  std::uint64_t whole = 0;
  // Up to eight digits at once, the usual size of an amount; the rest, if
  // any, one by one.
  const bool run_on = piece.size() - i < 8 || leading_digits(piece.data() + i, whole, i) == 8;
  while (run_on && i < piece.size() && is_digit(piece[i])) {
    whole = whole * 10 + static_cast<unsigned>(piece[i] - '0');
    ++i;
  }
  const std::size_t whole_digits = i - start;
  std::size_t end = i;
  if (i < piece.size() && piece[i] == '.') {
    ++i;
    while (i < piece.size() && is_digit(piece[i])) ++i;
    if (i > end + 1) end = i;  // a point with digits after it
  }
  if (end == start) return 0.0;  // no digit at all
  if (end == start + whole_digits && whole_digits <= 19) return static_cast<double>(whole);
  return decimal_value(piece.substr(start, end - start));
}

}  // namespace

}  // namespace tavrin
