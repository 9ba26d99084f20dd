#include "log/session_accounting.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "base/byte_words.h"
#include "base/fatal_error.h"
#include "calendar/date_warnings.h"
#include "line_kinds/line_classifier.h"
#include "log/exact_sums.h"
#include "log/line_fields.h"
#include "log/log_messages.h"

namespace tavrin {

// The steps of the run's book, inline: take() runs them for every event.

// The run's book for the rules: the accounting's steps, and where the run
// counts per period (kDated), the period book's after them; two books, so
// that a run without periods tests for them nowhere.
template <bool kDated>
struct SessionAccounting::RunBook {
  SessionAccounting& run;

  static constexpr bool k_notes_warnings = true;
  Step in_skip(const Event& event) { return run.in_skip(event); }
  void counted() { run.counted(); }
  bool session_time(const Event& event, Timestamp& time) { return run.session_time(event, time); }
  void session_opened() {
    run.session_opened();
    if constexpr (kDated) run.day_session_opened();
  }
  Step second_start(Timestamp t) { return run.second_start(t); }
  Step end_before_start(SkipCause ended_in_skip, Timestamp t) {
    return run.end_before_start(ended_in_skip, t);
  }
  void session_closed(std::uint32_t duration, bool had_packet) {
    if constexpr (kDated) run.day_session_closed(duration);
    run.session_closed(duration, had_packet);
  }
  NodeChoice packet_node(const Event& event) { return run.packet_node(event); }
  void session_taken_back() {
    run.session_taken_back();
    if constexpr (kDated) --run.period(run.state_.session_day).hub.sessions;
  }
  Step packet_received(const Event& event) {
    if constexpr (kDated) run.day_packet_received(event);
    return run.packet_received(event);
  }
  Step packet_charged(bool sent, const Event& event) {
    if constexpr (kDated) run.day_packet_charged(sent, event);
    return run.packet_charged(sent, event);
  }
};

inline Step SessionAccounting::in_skip(const Event& event) {
  // A name of the include or exclude lines met in a session not counted
  // is still a name the log holds.
  if (event.kind == static_cast<std::uint8_t>(LineKind::PacketReceivedFrom) && names_unmet()) {
    listed_->met(event.name, event.name_length);
  }
  return Step::Taken;
}

// The time stamp of a session line; a bad one ends the run, reported at
// its line. The usual stamp, read and of a date not warned of, costs a test.
inline bool SessionAccounting::session_time(const Event& event, Timestamp& time) {
  if (event.stamp != StampReading::Usual) unusual_stamp(event);
  time = event.time;
  return true;
}

inline void SessionAccounting::session_opened() {
  state_.session_start_line = line_number_;
  state_.session_start_log = log_index_;
  ++totals_.sessions;
}

// The steps of the period book: each adds what the accounting's step of
// the same name adds, to the day it belongs to.
inline void SessionAccounting::day_session_opened() {
  state_.session_day = event_day_;
  ++period(event_day_).hub.sessions;
}

inline void SessionAccounting::day_session_closed(std::uint32_t duration) {
  DayFigures& day = period(state_.session_day);
  day.hub.connect_seconds = add_modulo(day.hub.connect_seconds, duration);
  PeriodNode& share = day.node(state_.current_node);
  share.connect_seconds = add_modulo(share.connect_seconds, duration);
}

// Before the accounting's step, which sets the node charged.
inline void SessionAccounting::day_packet_received(const Event& event) {
  DayFigures& day = period(event_day_);
  PeriodNode& share = day.node(found_slot_);
  ++share.times_on;
  periods_->note_amount(event.amount);
  share.bytes_received += event.amount;
  day.hub.bytes_received += event.amount;
}

inline void SessionAccounting::day_packet_charged(bool sent, const Event& event) {
  DayFigures& day = period(event_day_);
  PeriodNode& share = day.node(state_.current_node);
  periods_->note_amount(event.amount);
  (sent ? share.bytes_sent : share.bytes_created) += event.amount;
  (sent ? day.hub.bytes_sent : day.hub.bytes_created) += event.amount;
}

inline void SessionAccounting::session_closed(std::uint32_t duration, bool had_packet) {
  NodeRecord& node = *current_record_;
  node.connect_seconds = add_modulo(node.connect_seconds, duration);
  totals_.connect_seconds = add_modulo(totals_.connect_seconds, duration);
  if (!had_packet) {
    note_session_without_packet(diagnostics_, line_number_,
                                node.empty() ? std::string_view() : node.name);
  }
  if (static_cast<std::int32_t>(duration) < 0) {
    note_negative_connect_time(diagnostics_, line_number_, static_cast<std::int32_t>(duration));
  }
}

inline NodeChoice SessionAccounting::packet_node(const Event& event) {
  found_slot_ = node_slot(event);
  return found_slot_ < 0 ? NodeChoice::Filtered : NodeChoice::Counted;
}

inline Step SessionAccounting::packet_received(const Event& event) {
  state_.current_node = found_slot_;
  current_record_ = &table_[static_cast<std::size_t>(found_slot_)];
  NodeRecord& node = *current_record_;
  ++node.times_on;
  node.bytes_received += event.amount;
  totals_.bytes_received += event.amount;
  return Step::Taken;
}

inline Step SessionAccounting::packet_charged(bool sent, const Event& event) {
  (sent ? current_record_->bytes_sent : current_record_->bytes_created) += event.amount;
  (sent ? totals_.bytes_sent : totals_.bytes_created) += event.amount;
  return Step::Taken;
}

// The slot of the node a packet-received line names, found or added, or
// -1 when the lists filter the node out. A name met before in the run is
// found in the table's index by its bytes, without asking the lists or the
// table again.
inline int SessionAccounting::node_slot(const Event& event) {
  NameIndex& names = table_.names();
  const int place = names.find(event.name, event.name_length);
  if (place != NameIndex::k_not_met) return place;  // a slot, or k_filtered_out
  if (names_unmet()) listed_->met(event.name, event.name_length);
  char text[8];
  store_word(text, event.name);
  const std::string_view name(text, event.name_length);
  if (!node_selected(config(), name)) {
    names.set(event.name, event.name_length, NameIndex::k_filtered_out);
    return -1;
  }
  return find_or_add_node(table_, name, line_number_);
}

template <bool kDated>
inline void SessionAccounting::take_event(const EventBatch& batch, std::size_t i,
                                          std::int64_t base) {
  const Event& event = batch.events[i];
  line_number_ = base + event.line;
  // The log's first Session Started line is the first of its segment,
  // kept with the batch that holds it; taken when its turn comes, so
  // that an error before it leaves it untaken whatever the threads.
  if (event.kind == static_cast<std::uint8_t>(LineKind::SessionStarted) && !first_session_taken_) {
    first_session_taken_ = true;
    state_.first_session_line.assign(batch.first_session_text.data(), batch.first_session_length);
    state_.first_session_line_number = line_number_;
  }
  if constexpr (kDated) {
    const std::int32_t own = event_day(event);
    if (own != 0) state_.last_day = own;
    event_day_ = state_.last_day;
  }
  RunBook<kDated> book{*this};
  rules_.apply(state_, event, book);
}

template <bool kDated>
void SessionAccounting::take_events(const EventBatch& batch, std::size_t from, std::size_t to,
                                    std::int64_t base) {
  for (std::size_t i = from; i < to; ++i) take_event<kDated>(batch, i, base);
}

void SessionAccounting::take_events_of(const EventBatch& batch, std::size_t from, std::size_t to,
                                       std::int64_t base) {
  const auto take_uncut = [&](std::size_t first, std::size_t last) {
    if (periods_ != nullptr) {
      take_events<true>(batch, first, last, base);
    } else {
      take_events<false>(batch, first, last, base);
    }
  };
  // Names cut short are noted as their lines are taken, counted or not:
  // one test a batch where, as nearly always, it holds none.
  const std::uint16_t* cut = first_cut_from(batch, from);
  const std::uint16_t* const cuts_end = batch.cuts.data() + batch.cut_count;
  for (; cut != cuts_end && *cut < to; ++cut) {
    take_uncut(from, *cut);
    from = *cut;
    line_number_ = base + batch.events[from].line;
    names_cut(batch, batch.events[from], 1);
  }
  take_uncut(from, to);
}

SessionAccounting::SessionAccounting(const RunConfig& config, NodeTable& table, RunTotals& totals,
                                     SessionState& state, Diagnostics& diagnostics,
                                     PeriodBook* periods, ListedNames* listed)
    : rules_(config),
      table_(table),
      totals_(totals),
      state_(state),
      diagnostics_(diagnostics),
      current_record_(&table[static_cast<std::size_t>(state.current_node)]),
      periods_(periods),
      listed_(listed) {
  // Known at once where the last log's accounting found the sums exact
  // throughout; else found when a summary first asks.
  whole_ = state.sums_whole;
  whole_known_ = whole_;
}

bool SessionAccounting::sums_whole() {
  if (whole_known_) return whole_;
  // What earlier logs of the run, and this one so far, left, read however
  // they were read.
  whole_known_ = true;
  whole_ = whole_within_limit(totals_.bytes_received) &&
           whole_within_limit(totals_.bytes_created) && whole_within_limit(totals_.bytes_sent);
  for (std::size_t slot = 0; slot < k_node_slots && whole_; ++slot) {
    const NodeRecord& node = table_[slot];
    whole_ = whole_within_limit(node.bytes_received) && whole_within_limit(node.bytes_created) &&
             whole_within_limit(node.bytes_sent);
  }
  return whole_;
}

bool SessionAccounting::take(const EventBatch& batch) {
  const std::int64_t base = line_base_ + batch.base_line;
  log_index_ = state_.log_paths.empty() ? 0 : state_.log_paths.size() - 1;
  events_ += batch.count;
  const BatchSummary& summary = batch.summary;
  const std::size_t one_by_one = summary.usable ? summary.from : batch.count;
  // The log's first session line, where this batch holds it: known before
  // any of its events is taken, for the message of an error at it.
  if (!first_stamp_taken_) first_stamp(batch, base);
  take_events_of(batch, 0, one_by_one, base);
  if (one_by_one < batch.count) {
    if (take_summary(batch, base)) {
      ++batches_summed_;
    } else {
      take_events_of(batch, one_by_one, batch.count, base);
    }
  }
  last_stamp(batch);
  // The sums stay exact as long as every amount is a whole number and the
  // totals stay within 2^53 (a summary taken has seen to both). A batch
  // without sums, as one thread reads them, tells nothing of its amounts.
  if (!summary.all_whole) {
    whole_ = false;
    whole_known_ = true;
  } else if (whole_) {
    whole_ = whole_within_limit(totals_.bytes_received) &&
             whole_within_limit(totals_.bytes_created) && whole_within_limit(totals_.bytes_sent);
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
  // The threads that sum the batches to come find their names' places in
  // the index as it now stands.
  table_.publish_names();
  return !text_ended_;
}

void SessionAccounting::end_of_log() {
  // A skip ends with its log; the next log's first session line is judged
  // knowing it.
  if (state_.skipping) {
    state_.ended_in_skip = state_.skip_cause;
    state_.skipping = false;
    state_.skip_cause = SkipCause::None;
  }
  state_.events_in_log = events_;
  state_.sums_whole = whole_known_ && whole_;
  if (unended_line_ != 0) note_unended_last_line(diagnostics_, unended_line_);
}

}  // namespace tavrin
