// The session accounting's one step for a batch's sums, where the batch was
// summed from the state the run is in and its sums stay exact: the sums
// added to the node table, the totals and the days, the cursor set.
#include "log/session_accounting.h"

#include <array>
#include <string_view>

#include "base/byte_words.h"
#include "log/exact_sums.h"

namespace tavrin {

namespace {

// A share of a batch's summary added to a node's figures, in the table
// (NodeRecord) or in a period (PeriodNode): whole numbers, each sum exact.
template <typename Figures, typename Sums>
void add_share(Figures& node, const Sums& s) {
  node.times_on += s.times_on;
  node.connect_seconds = add_modulo(node.connect_seconds, s.connect_seconds);
  node.bytes_received = add_whole(node.bytes_received, s.received);
  node.bytes_created = add_whole(node.bytes_created, s.created);
  node.bytes_sent = add_whole(node.bytes_sent, s.sent);
}

}  // namespace

// A summary's sums, added to the days of its parts: each share's part of
// a day is what it summed by the day's mark less what it had by the mark
// before, whole numbers, so each sum is exact.
void SessionAccounting::take_summary_days(const BatchSummary& summary,
                                          const std::array<int, BatchSummary::k_shares>& slots) {
  for (std::uint32_t part = 0; part <= summary.marks_used; ++part) {
    const bool last = part == summary.marks_used;
    const std::int32_t number = last ? summary.day : summary.marks[part].day;
    if (number == 0) continue;  // no line of a date summed: nothing counted
    DayFigures& day = period(number, summary.blanks.of(part));
    const std::uint32_t shares = last ? summary.shares_used : summary.marks[part].shares_used;
    auto take_share = [&](std::size_t share) {
      // A share made after the part's mark has nothing of it, but for the
      // connect time of a session that started in it.
      const NodeShare& whole = summary.shares[share];
      ShareSums s;
      if (last) {
        s = {whole.times_on, whole.connect_seconds, whole.received, whole.created, whole.sent};
      } else if (share < shares) {
        s = summary.marks[part].sums[share];
      }
      if (part > 0 && share < summary.marks[part - 1].shares_used) {
        const ShareSums& before = summary.marks[part - 1].sums[share];
        s.times_on -= before.times_on;
        s.connect_seconds -= before.connect_seconds;
        s.received -= before.received;
        s.created -= before.created;
        s.sent -= before.sent;
      }
      // The connect time of a session across a mark belongs to its start.
      for (std::uint32_t m = 0; m < summary.moved_used; ++m) {
        const auto& moved = summary.moved[m];
        if (moved.share != share) continue;
        if (moved.from_part == part) s.connect_seconds -= moved.seconds;
        if (moved.to_part == part) s.connect_seconds += moved.seconds;
      }
      add_share(day.node(slots[share]), s);
      PeriodHub& hub = day.hub;
      hub.bytes_received = add_whole(hub.bytes_received, s.received);
      hub.bytes_created = add_whole(hub.bytes_created, s.created);
      hub.bytes_sent = add_whole(hub.bytes_sent, s.sent);
      hub.connect_seconds = add_modulo(hub.connect_seconds, s.connect_seconds);
    };
    take_share(0);
    for (std::size_t k = 0; k < summary.counted_used; ++k) take_share(summary.counted_order[k]);
    day.hub.sessions += summary.day_sessions[part];
  }
}

bool SessionAccounting::take_summary(const EventBatch& batch, std::int64_t base) {
  const BatchSummary& summary = batch.summary;
  // The summary was played from the cursor between sessions.
  if (!(static_cast<const SessionCursor&>(state_) == SessionCursor{})) return false;
  // Its sums, added at once, must give what adding their parts one by one
  // gives: so every sum added so far must have been exact, the days' as
  // well as the nodes', and the totals must stay within 2^53, which bounds
  // every node's sums and days too. (The events before the summary's
  // first, just taken one by one, are whole where the batch's amounts all
  // are.)
  if (!summary.all_whole || !sums_whole() || (periods_ != nullptr && !periods_->whole()) ||
      !adds_exactly(totals_.bytes_received, summary.received) ||
      !adds_exactly(totals_.bytes_created, summary.created) ||
      !adds_exactly(totals_.bytes_sent, summary.sent)) {
    return false;
  }

  // The slot of every share that is charged: share 0 is the node charged
  // now, the others are found in the table or go to the slots after its
  // last, in the order of their first counted line, as one by one.
  // The places the scanning thread found hold while the index is the one
  // it found them in.
  std::array<int, BatchSummary::k_shares> slots;
  slots[0] = state_.current_node;
  NameIndex& names = table_.names();
  const bool placed = summary.places_version == names.version();
  std::size_t added = 0;
  for (std::size_t k = 0; k < summary.counted_used; ++k) {
    const std::size_t share = summary.counted_order[k];
    const NodeShare& s = summary.shares[share];
    const int place = placed ? s.place : names.find(s.name, s.length);
    if (place == NameIndex::k_filtered_out) return false;
    slots[share] = place >= 0 ? place : static_cast<int>(table_.size() + added++);
  }
  if (table_.size() + added > k_node_slots) return false;  // the 201st node: an error

  // The summary holds: take it.
  if (names_unmet()) {
    for (std::size_t share = 1; share < summary.shares_used; ++share) {
      listed_->met(summary.shares[share].name, summary.shares[share].length);
    }
  }
  auto charge_share = [&](const NodeShare& s, int slot) {
    add_share(table_[static_cast<std::size_t>(slot)], s);
  };
  charge_share(summary.shares[0], slots[0]);
  for (std::size_t k = 0; k < summary.counted_used; ++k) {
    const std::size_t share = summary.counted_order[k];
    const NodeShare& s = summary.shares[share];
    if (slots[share] >= static_cast<int>(table_.size())) {
      char text[8];
      store_word(text, s.name);
      find_or_add_node(table_, std::string_view(text, s.length), line_number_);
    }
    charge_share(s, slots[share]);
  }
  totals_.bytes_received = add_whole(totals_.bytes_received, summary.received);
  totals_.bytes_created = add_whole(totals_.bytes_created, summary.created);
  totals_.bytes_sent = add_whole(totals_.bytes_sent, summary.sent);
  totals_.connect_seconds = add_modulo(totals_.connect_seconds, summary.connect_seconds);
  totals_.sessions += static_cast<std::uint32_t>(summary.sessions);
  if (periods_ != nullptr) take_summary_days(summary, slots);

  static_cast<SessionCursor&>(state_) = summary.cursor;
  if (periods_ != nullptr && summary.day != 0) {
    state_.last_day = summary.day;
    if (summary.session_opened) {
      state_.session_day = summary.session_part == summary.marks_used
                               ? summary.day
                               : summary.marks[summary.session_part].day;
    }
  }
  if (summary.session_opened) {
    state_.session_start_line = base + batch.events[summary.session_start_event].line;
    state_.session_start_log = log_index_;
  }
  if (summary.current_share != 0) {
    state_.current_node = slots[summary.current_share];
    current_record_ = &table_[static_cast<std::size_t>(state_.current_node)];
  }
  if (summary.last_counted >= 0) {
    counted_line_ = base + batch.events[static_cast<std::size_t>(summary.last_counted)].line;
  }
  if (!first_session_taken_ && summary.first_started >= 0) {
    const Event& first = batch.events[static_cast<std::size_t>(summary.first_started)];
    first_session_taken_ = true;
    state_.first_session_line.assign(batch.first_session_text.data(), batch.first_session_length);
    state_.first_session_line_number = base + first.line;
  }
  const std::uint16_t* cut = first_cut_from(batch, summary.from);
  if (const auto cuts = static_cast<std::size_t>(batch.cuts.data() + batch.cut_count - cut)) {
    line_number_ = base + batch.events[*cut].line;
    names_cut(batch, batch.events[*cut], cuts);
  }
  if (batch.count != 0) line_number_ = base + batch.events[batch.count - 1].line;
  return true;
}

}  // namespace tavrin
