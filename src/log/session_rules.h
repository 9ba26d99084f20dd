// The rules of the sessions, written once: what each event does to where
// the sessions stand (the cursor) and what it asks of the books it is
// counted in.
//
// A session is opened by a Session Started line inside the date range and
// closed by the next Session Complete line, whose time stamp gives the
// connect time. Connect time and the created and sent bytes go to the node
// of the most recent accepted packet-received line. A packet line of a node
// the lists filter out takes the session off the count, and every line up
// to and including the next Session Complete is passed over, as is a
// session that starts outside the date range.
//
// Two books take the steps. The run's (the session accounting: the node
// table, the totals, the warnings) takes every step and raises the errors.
// A batch's (its sums per node name, worked out by the thread that scanned
// it, without the run's state) defers where the run's would raise an
// error, note a warning or need the table; the run then takes the batch's
// events itself.
#pragma once

#include <cstdint>

#include "calendar/timestamp.h"
#include "config/run_config.h"
#include "line_kinds/line_classifier.h"
#include "log/event.h"

namespace tavrin {

// Where the sessions of a run stand between two events. Every field but
// `skipping` and `ended_in_skip` has one value while no session is open
// and none is skipped, so that a cursor between sessions is always the
// one made by default: what a batch's sums are played from.
struct SessionCursor {
  bool skipping = false;  // inside a session that is not counted
  bool session_open = false;  // a counted session has started and not completed
  bool packet_in_session = false;  // a packet was received in the open session
  SkipCause skip_cause = SkipCause::None;  // why the skip under way began
  // The log before ended inside a skip, and no session line of this log
  // has been read yet: a Session Complete line now most likely ends the
  // session skipped.
  SkipCause ended_in_skip = SkipCause::None;
  Timestamp session_start = 0;  // start of the open session

  bool operator==(const SessionCursor&) const = default;
};

// What a book did with a step: took it, or left it to the run's book.
enum class Step : std::uint8_t { Taken, Deferred };

// The node of a packet-received line, as a book finds it.
enum class NodeChoice : std::uint8_t { Counted, Filtered, Deferred };

// A book has, for the steps of the rules:
//   Step in_skip(const Event&)  an event passed over in a skip
//   void counted()  an event outside a skip, before its step
//   bool session_time(const Event&, Timestamp&)  a session line's stamp;
//       false: deferred (a stamp that raises an error or a warning)
//   void session_opened()  a counted session has started
//   Step second_start(Timestamp t)  a start at `t` while a session is
//       open: an error
//   Step end_before_start(SkipCause ended_in_skip, Timestamp t)  a
//       completion at `t` with no session open: an error
//   static constexpr bool k_notes_warnings  whether the book warns of a
//       session without a packet and of a negative connect time; one that
//       does not defers where they are due
//   void session_closed(std::uint32_t duration, bool had_packet)
//   NodeChoice packet_node(const Event&)
//   void session_taken_back()  a packet of a filtered node in a counted
//       session, which is taken off the count
//   Step packet_received(const Event&)  after packet_node() gave Counted
//   Step packet_charged(bool sent, const Event&)  created or sent bytes
class SessionRules {
 public:
  explicit SessionRules(const RunConfig& config)
      : config_(config), ranged_(has_date_range(config)) {}

  const RunConfig& config() const { return config_; }

  // Takes `event` in `book` and moves `cursor` on; where the book defers,
  // what the cursor and the book then hold is of no use.
  template <typename Book>
  [[gnu::always_inline]] Step apply(SessionCursor& cursor, const Event& event, Book& book) const;

 private:
  static void skip_to_session_end(SessionCursor& cursor, SkipCause cause) {
    cursor.skipping = true;
    cursor.skip_cause = cause;
    cursor.ended_in_skip = SkipCause::None;  // a skip of this log is no longer the last
  }
  static void close_session(SessionCursor& cursor) {
    cursor.session_open = false;
    cursor.packet_in_session = false;
    cursor.session_start = 0;
  }

  const RunConfig& config_;
  // The configuration sets a date range: one test per session start
  // where, as nearly always, it sets none.
  const bool ranged_;
};

template <typename Book>
[[gnu::always_inline]] inline Step SessionRules::apply(SessionCursor& cursor, const Event& event,
                                                       Book& book) const {
  const auto kind = static_cast<LineKind>(event.kind);
  if (cursor.skipping) {
    // The Session Complete line that ends a skip is consumed unread.
    if (kind == LineKind::SessionComplete) {
      cursor.skipping = false;
      cursor.skip_cause = SkipCause::None;
    }
    return book.in_skip(event);
  }
  book.counted();
  switch (kind) {
    case LineKind::SessionStarted: {
      Timestamp t;
      if (!book.session_time(event, t)) return Step::Deferred;
      cursor.ended_in_skip = SkipCause::None;
      if (ranged_ && !in_date_range(config_, t)) {
        skip_to_session_end(cursor, SkipCause::OutOfRange);
        return Step::Taken;
      }
      if (cursor.session_open) return book.second_start(t);
      cursor.session_open = true;
      cursor.packet_in_session = false;
      cursor.session_start = t;
      book.session_opened();
      return Step::Taken;
    }
    case LineKind::SessionComplete: {
      Timestamp t;
      if (!book.session_time(event, t)) return Step::Deferred;
      if (!cursor.session_open) return book.end_before_start(cursor.ended_in_skip, t);
      // Durations are 32-bit two's-complement sums: a completion stamped
      // before its start lowers the connect time.
      const auto duration =
          static_cast<std::uint32_t>(t) - static_cast<std::uint32_t>(cursor.session_start);
      const bool had_packet = cursor.packet_in_session;
      if constexpr (!Book::k_notes_warnings) {
        if (!had_packet || static_cast<std::int32_t>(duration) < 0) return Step::Deferred;
      }
      cursor.ended_in_skip = SkipCause::None;
      close_session(cursor);
      book.session_closed(duration, had_packet);
      return Step::Taken;
    }
    case LineKind::PacketReceivedFrom:
      switch (book.packet_node(event)) {
        case NodeChoice::Deferred:
          return Step::Deferred;
        case NodeChoice::Filtered:
          // Only a counted session is taken back off the count, so the
          // session count never falls below zero.
          if (cursor.session_open) book.session_taken_back();
          close_session(cursor);
          skip_to_session_end(cursor, SkipCause::FilteredNode);
          return Step::Taken;
        case NodeChoice::Counted:
          break;
      }
      if (book.packet_received(event) == Step::Deferred) return Step::Deferred;
      cursor.packet_in_session = cursor.session_open;
      return Step::Taken;
    case LineKind::PacketCreated:
      return book.packet_charged(false, event);
    case LineKind::PacketSent:
      return book.packet_charged(true, event);
    default:
      return Step::Taken;
  }
}

}  // namespace tavrin
