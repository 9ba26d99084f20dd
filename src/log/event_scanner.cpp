#include "log/event_scanner.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <limits>
#include <string_view>
#include <type_traits>

#include "base/byte_words.h"
#include "log/line_fields.h"

namespace tavrin {

namespace {

constexpr std::int64_t k_max_offset = std::numeric_limits<std::uint32_t>::max();

// The day of a packet line's stamp, which is read as a session line's is;
// 0 where it cannot be read.
[[gnu::noinline]] std::uint16_t packet_day(std::string_view piece) {
  Timestamp time;
  if (read_session_line_stamp(piece, time) == StampReading::Unread) return 0;
  return static_cast<std::uint16_t>(day_of_timestamp(time));
}

// Always inlined into the piece loop: called out of it, each of the
// events paid for a call and the saves of five registers.
// `keyword_at` is where classify_event found the kind's keyword. True
// where the event is a packet-received line whose name is cut short
// (name_cut_short).
[[gnu::always_inline]] inline bool record(Event& event, LineKind kind, std::string_view piece,
                                          std::size_t keyword_at, std::int64_t offset, bool dated) {
  event.line = static_cast<std::uint32_t>(offset);
  event.kind = static_cast<std::uint8_t>(kind);
  switch (kind) {
    case LineKind::SessionStarted:
    case LineKind::SessionComplete: {
      event.stamp = read_session_line_stamp(piece, event.time);
      const bool time_read = event.stamp != StampReading::Unread;
      // The stamp's text, for a message: the date always, the rest where
      // the stamp could not be read.
      const std::size_t kept = std::min<std::size_t>(piece.size(), time_read ? 8 : 16);
      event.name_length = static_cast<std::uint8_t>(kept);
      // The usual case, of a fixed size, or a piece too short for a word.
      event.name = piece.size() >= 8 ? load_word(piece.data()) : packed_text(piece);
      if (!time_read && kept > 8) std::memcpy(event.stamp_rest, piece.data() + 8, kept - 8);
      break;
    }
    case LineKind::PacketReceivedFrom: {
      if (piece.size() >= k_name_column + k_name_length) {
        // The name's bytes straight from the field's word, the rest cleared.
        const std::uint64_t field = field_word(piece, k_name_column);
        const std::size_t length = name_run_length(field);
        event.name_length = static_cast<std::uint8_t>(length);
        event.name = length == 8 ? field : field & ((std::uint64_t{1} << (8 * length)) - 1);
      } else {
        const std::string_view name = node_name_from_line(piece);
        event.name_length = static_cast<std::uint8_t>(name.size());
        event.name = packed_text(name);
      }
      event.amount = received_amount(piece);
      if (dated) event.day = packet_day(piece);
      return name_cut_short(piece, event.name_length);
    }
    case LineKind::PacketCreated:
    case LineKind::PacketSent:
      event.amount = created_or_sent_amount(piece, kind == LineKind::PacketSent, keyword_at);
      if (dated) event.day = packet_day(piece);
      break;
    default:
      break;
  }
  return false;
}

}  // namespace

EventScanner::EventScanner(ByteSource& source, std::size_t block_size,
                           const RunConfig* summarize_for, bool dated, const PublishedNames* names)
    : source_(source),
      pieces_(source_, block_size, &event_marks()),
      summarize_for_(summarize_for),
      dated_(dated),
      names_(summarize_for != nullptr ? names : nullptr) {
  if (names_ != nullptr) names_->want();
}

bool EventScanner::scan(EventQueue& queue, std::size_t task) {
  batch_ = queue.start(task);
  if (batch_ == nullptr) return false;
  queue_ = &queue;
  task_ = task;
  source_.stopped = false;
  pieces_.restart();
  session_seen_ = false;
  unended_event_ = 0;
  restart(0);
  check_at_ = 0;
  std::int64_t pieces_read = 0;
  try {
    // Inlined into the piece loop: called out of it, the loop runs more
    // instructions (bench/README.md, "One thread: instructions per byte").
    // A loop of its own for packet events with their day and one for
    // those without, so that a run without periods tests for them nowhere.
    const auto read_pieces = [this](auto dated) {
      const auto each = [this](std::string_view piece, const PieceMarks& marks, std::int64_t number)
          __attribute__((always_inline)) {
        std::size_t keyword_at = 0;
        const LineKind kind = classify_event(piece, marks, keyword_at);
        if (kind == LineKind::Other) return;
        if (number >= check_at_ && !make_room(number)) return;
        if (record(*next_++, kind, piece, keyword_at, number - base_line_,
                   decltype(dated)::value)) {
          keep_cut(piece);
        }
        if (piece.back() != '\n') unended_event_ = number;
        if (!session_seen_ && kind == LineKind::SessionStarted) keep_first_session(piece, number);
      };
      return pieces_.for_each_marked<k_event_min_length>(each);
    };
    pieces_read = dated_ ? read_pieces(std::true_type{}) : read_pieces(std::false_type{});
  } catch (...) {
    // The segment cannot be read to its end (the source failed, or there
    // is no memory for its blocks): its task fails after the events read.
    if (batch_ == nullptr) return false;
    finish();
    queue.fail(task, batch_, std::current_exception());
    batch_ = nullptr;
    next_ = end_ = nullptr;
    return true;
  }
  if (batch_ == nullptr) return false;
  finish();
  batch_->ends_segment = true;
  batch_->segment_pieces = pieces_read;
  batch_->ends_text = pieces_.met_end_mark();
  batch_->unended_piece = unended_event_ == pieces_read ? unended_event_ : 0;
  queue.hand_in(task, batch_, true);
  batch_ = nullptr;
  next_ = end_ = nullptr;
  return true;
}

bool EventScanner::make_room(std::int64_t number) {
  if ((next_ == end_ || number - base_line_ > k_max_offset) && !next_batch(number)) return false;
  // Each piece holds one event at most: the events up to the piece before
  // check_at_ fit into the batch, with lines it can hold.
  check_at_ = std::min<std::int64_t>(number + (end_ - next_), base_line_ + k_max_offset + 1);
  return true;
}

bool EventScanner::next_batch(std::int64_t number) {
  if (batch_ == nullptr) return false;  // the queue has stopped: the pieces left in the block pass
  finish();
  batch_ = queue_->hand_in(task_, batch_, false);
  if (batch_ == nullptr) {
    source_.stopped = true;
    next_ = end_ = nullptr;
    return false;
  }
  restart(number);
  return true;
}

void EventScanner::keep_first_session(std::string_view piece, std::int64_t number) {
  session_seen_ = true;
  batch_->first_session_length = std::min(piece.size(), k_piece_length);
  std::memcpy(batch_->first_session_text.data(), piece.data(), batch_->first_session_length);
  batch_->first_session_piece = number;
}

void EventScanner::keep_cut(std::string_view piece) {
  if (batch_->cut_count == 0) {
    batch_->first_cut_length = std::min(piece.size(), k_piece_length);
    std::memcpy(batch_->first_cut_text.data(), piece.data(), batch_->first_cut_length);
  }
  batch_->cuts[batch_->cut_count++] = static_cast<std::uint16_t>(next_ - 1 - batch_->events.data());
}

void EventScanner::finish() {
  batch_->count = static_cast<std::size_t>(next_ - batch_->events.data());
  if (summarize_for_ != nullptr) {
    if (names_ != nullptr) names_->refresh(view_);
    summarize_batch(batch_->events.data(), batch_->count, *summarize_for_, dated_, batch_->summary,
                    names_ != nullptr ? &view_ : nullptr);
  }
}

void EventScanner::restart(std::int64_t base_line) {
  batch_->base_line = base_line;
  batch_->count = 0;
  batch_->ends_segment = false;
  batch_->segment_pieces = 0;
  batch_->ends_text = false;
  batch_->unended_piece = 0;
  batch_->first_session_length = 0;
  batch_->first_session_piece = 0;
  batch_->first_cut_length = 0;
  batch_->cut_count = 0;
  batch_->summary.usable = false;
  batch_->summary.all_whole = false;
  base_line_ = base_line;
  next_ = batch_->events.data();
  end_ = next_ + batch_->events.size();
}

}  // namespace tavrin
