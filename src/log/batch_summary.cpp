#include "log/batch_summary.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "base/byte_words.h"
#include "line_kinds/line_classifier.h"
#include "log/event_batch.h"
#include "log/exact_sums.h"
#include "log/node_table.h"
#include "log/packed_name_map.h"
#include "log/period_book.h"

namespace tavrin {

namespace {

static_assert(EventBatch::k_capacity <= 4096, "a batch's amounts below 2^52 must fit 64 bits");

// Whether an event of `kind` holds an amount: the three packet kinds.
bool has_amount(LineKind kind) {
  return kind == LineKind::PacketReceivedFrom || kind == LineKind::PacketCreated ||
         kind == LineKind::PacketSent;
}

// Whether the amounts of the events from `from` to `to` are whole numbers
// below 2^52.
bool amounts_whole(const Event* events, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    std::uint64_t ignored;
    if (has_amount(static_cast<LineKind>(events[i].kind)) &&
        !whole_amount(events[i].amount, ignored)) {
      return false;
    }
  }
  return true;
}

// A batch's book: its sums per node name. It defers wherever the run's
// book would raise an error, note a warning or need the node table, and
// where an amount is not a whole number below 2^52.
class BatchBook {
 public:
  static constexpr bool k_notes_warnings = false;

  BatchBook(BatchSummary& summary, const RunConfig& config, const NameIndex* places)
      : summary_(summary), config_(config), places_(places) {
    summary_.shares[0] = NodeShare{};  // the node before
    summary_.shares_used = 1;
  }

  // The event at hand, for the places the summary keeps.
  std::uint32_t index = 0;
  // Whether the amounts of the events passed over in skips were whole.
  bool skipped_whole = true;

  Step in_skip(const Event& event) {
    const auto kind = static_cast<LineKind>(event.kind);
    // A name met in a skip is still a name the log holds.
    if (kind == LineKind::PacketReceivedFrom && share_of(event) < 0) return Step::Deferred;
    std::uint64_t ignored;
    if (has_amount(kind) && !whole_amount(event.amount, ignored)) skipped_whole = false;
    return Step::Taken;
  }
  void counted() { summary_.last_counted = static_cast<std::int32_t>(index); }
  // The date's warnings are the accounting's: its step and this one test
  // the same byte.
  static bool session_time(const Event& event, Timestamp& time) {
    if (event.stamp != StampReading::Usual) return false;
    time = event.time;
    return true;
  }
  void session_opened() {
    ++summary_.sessions;
    summary_.session_opened = true;
    summary_.session_start_event = index;
    summary_.session_part = summary_.marks_used;
    ++summary_.day_sessions[summary_.marks_used];
  }
  static Step second_start(Timestamp) { return Step::Deferred; }
  static Step end_before_start(SkipCause, Timestamp) { return Step::Deferred; }
  void session_closed(std::uint32_t duration, bool) {
    charged().connect_seconds += duration;
    if (summary_.session_part != summary_.marks_used) {
      summary_.moved[summary_.moved_used++] = {summary_.marks_used, summary_.session_part,
                                               summary_.current_share, duration};
    }
  }
  NodeChoice packet_node(const Event& event) {
    found_ = share_of(event);
    if (found_ < 0) return NodeChoice::Deferred;
    return summary_.shares[static_cast<std::size_t>(found_)].filtered ? NodeChoice::Filtered
                                                                      : NodeChoice::Counted;
  }
  void session_taken_back() {
    --summary_.sessions;
    --summary_.day_sessions[summary_.session_part];
  }
  Step packet_received(const Event& event) {
    std::uint64_t amount;
    if (!whole_amount(event.amount, amount)) return Step::Deferred;
    NodeShare& share = summary_.shares[static_cast<std::size_t>(found_)];
    if (!share.counted) {
      share.counted = true;
      share.place = places_ != nullptr
                        ? static_cast<std::int16_t>(places_->find(share.name, share.length))
                        : static_cast<std::int16_t>(NameIndex::k_not_met);
      summary_.counted_order[summary_.counted_used++] = static_cast<std::uint16_t>(found_);
    }
    summary_.current_share = static_cast<std::uint32_t>(found_);
    ++share.times_on;
    share.received += amount;
    return Step::Taken;
  }
  Step packet_charged(bool sent, const Event& event) {
    std::uint64_t amount;
    if (!whole_amount(event.amount, amount)) return Step::Deferred;
    (sent ? charged().sent : charged().created) += amount;
    return Step::Taken;
  }

 private:
  NodeShare& charged() { return summary_.shares[summary_.current_share]; }

  // The share of the event's name, made where it is new; -1 when the batch
  // holds more names than there are shares.
  int share_of(const Event& event) {
    auto& entry = names_.entry(event.name, event.name_length);
    if (entry.length != Names::k_free) return entry.value;
    if (summary_.shares_used == BatchSummary::k_shares) return -1;
    const auto made = static_cast<std::uint16_t>(summary_.shares_used++);
    entry = Names::Entry{event.name, event.name_length, static_cast<std::int16_t>(made)};
    NodeShare& share = summary_.shares[made];
    share = NodeShare{};
    share.name = event.name;
    share.length = event.name_length;
    char text[8];
    store_word(text, event.name);
    share.filtered = !node_selected(config_, std::string_view(text, event.name_length));
    return made;
  }

  // Twice as many places as there are shares.
  using Names = PackedNameMap<9>;
  static_assert(Names::k_entries == 2 * BatchSummary::k_shares);

  BatchSummary& summary_;
  const RunConfig& config_;
  const NameIndex* places_;  // where the shares' places are found, if anywhere
  Names names_;
  int found_ = 0;  // the share packet_node() found
};

// Takes `event`'s day in the summary: the first with a date sets it, one
// of another day marks the change. False for a packet line whose date was
// not read, and for a day past the marks.
bool take_day(const Event& event, BatchSummary& summary) {
  const std::int32_t own = event_day(event);
  if (own == 0) return !has_amount(static_cast<LineKind>(event.kind));
  if (summary.day == 0) summary.day = own;
  if (own == summary.day) return true;
  if (summary.marks_used == BatchSummary::k_marks) return false;
  DayMark& mark = summary.marks[summary.marks_used++];
  mark.day = summary.day;
  mark.shares_used = summary.shares_used;
  for (std::size_t k = 0; k < summary.shares_used; ++k) {
    const NodeShare& share = summary.shares[k];
    mark.sums[k] = {share.times_on, share.connect_seconds, share.received, share.created,
                    share.sent};
  }
  summary.day = own;
  return true;
}

// The events from `summary.from` on, played through from the cursor
// between sessions: where a step needs the accounting itself, the place of
// its event, else `count`. `skipped_whole` says whether the amounts of the
// events passed over in skips were whole.
std::size_t play(const Event* events, std::size_t count, const RunConfig& config, bool dated,
                 const NameIndex* places, BatchSummary& summary, bool& skipped_whole) {
  const SessionRules rules(config);
  BatchBook book(summary, config, places);
  SessionCursor& cursor = summary.cursor;
  for (std::size_t i = summary.from; i < count; ++i) {
    const Event& event = events[i];
    if (event.kind == static_cast<std::uint8_t>(LineKind::SessionStarted) &&
        summary.first_started < 0) {
      summary.first_started = static_cast<std::int32_t>(i);
    }
    book.index = static_cast<std::uint32_t>(i);
    if (dated && !take_day(event, summary)) {
      skipped_whole = book.skipped_whole;
      return i;
    }
    if (rules.apply(cursor, event, book) == Step::Deferred) {
      skipped_whole = book.skipped_whole;
      return i;
    }
  }
  skipped_whole = book.skipped_whole;
  for (std::size_t k = 0; k < summary.shares_used; ++k) {
    const NodeShare& share = summary.shares[k];
    summary.received += share.received;
    summary.created += share.created;
    summary.sent += share.sent;
    summary.connect_seconds += share.connect_seconds;
  }
  return count;
}

}  // namespace

void BlankDays::prepare(std::size_t part, std::size_t nodes) {
  try {
    std::unique_ptr<DayFigures>& day = days_[part];
    if (!day) day = std::make_unique<DayFigures>();
    if (day->nodes.size() < nodes) day->nodes.resize(nodes);
  } catch (const std::bad_alloc&) {
    // The accounting makes the day itself.
  }
}

void summarize_batch(const Event* events, std::size_t count, const RunConfig& config, bool dated,
                     BatchSummary& summary, const PublishedNames::View* names) {
  static_cast<SummaryFigures&>(summary) = SummaryFigures{};
  std::size_t from = 0;
  while (from < count &&
         events[from].kind != static_cast<std::uint8_t>(LineKind::SessionComplete)) {
    ++from;
  }
  if (from == count) {  // no Session Complete: nothing to sum
    summary.all_whole = amounts_whole(events, 0, count);
    return;
  }
  summary.from = static_cast<std::uint32_t>(from + 1);
  const NameIndex* places = names != nullptr ? names->index() : nullptr;
  if (places != nullptr) summary.places_version = names->version();
  bool skipped_whole = true;
  const std::size_t stop = play(events, count, config, dated, places, summary, skipped_whole);
  summary.usable = stop == count;
  if (dated && summary.usable) {
    // Records for every node of the table as published, or for as many
    // as the batch has names.
    const std::size_t nodes = std::min<std::size_t>(
        k_node_slots,
        std::max<std::size_t>(names != nullptr ? names->slots() : 0, summary.shares_used));
    for (std::size_t part = 0; part <= summary.marks_used; ++part)
      summary.blanks.prepare(part, nodes);
  }
  // The amounts counted in the play are whole; those of its skips, of the
  // events before it, and of those after the step it stopped at, are
  // looked at here.
  summary.all_whole =
      skipped_whole && amounts_whole(events, 0, summary.from) && amounts_whole(events, stop, count);
}

}  // namespace tavrin
