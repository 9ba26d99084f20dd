#include "log/batch_summary.h"

#include <string_view>

#include "log/event_scanner.h"
#include "log/line_classifier.h"

namespace tavrin {

namespace {

// Amounts summed are whole numbers below 2^52, so that a batch's of them
// add up in 64 bits; anything else goes the way of the events one by one.
constexpr double k_amount_limit = 4503599627370496.0;  // 2^52
static_assert(EventBatch::k_capacity <= 4096, "a batch's amounts below 2^52 must fit 64 bits");

// The shares of one batch found by name: open addressing over twice as
// many places as there are shares.
class ShareFinder {
 public:
  explicit ShareFinder(BatchSummary& summary) : summary_(summary) { places_.fill(k_free); }

  // The share of the name, made where it is new; -1 when the batch holds
  // more names than there are shares.
  int find(std::uint64_t name, std::uint8_t length, const RunConfig& config) {
    std::size_t i = position(name, length);
    for (;; i = (i + 1) & (k_places - 1)) {
      const std::uint16_t place = places_[i];
      if (place == k_free) break;
      const NodeShare& share = summary_.shares[place];
      if (share.name == name && share.length == length) return place;
    }
    if (summary_.shares_used == BatchSummary::k_shares) return -1;
    const auto made = static_cast<std::uint16_t>(summary_.shares_used++);
    places_[i] = made;
    NodeShare& share = summary_.shares[made];
    share = NodeShare{};
    share.name = name;
    share.length = length;
    share.filtered =
        !node_selected(config, std::string_view(reinterpret_cast<const char*>(&name), length));
    return made;
  }

 private:
  static constexpr std::size_t k_places = 2 * BatchSummary::k_shares;
  static constexpr std::uint16_t k_free = 0xFFFF;
  static std::size_t position(std::uint64_t name, std::size_t length) {
    return static_cast<std::size_t>(((name + length) * 0x9E3779B97F4A7C15ULL) >> 55);
  }
  static_assert(k_places == 512, "the hash's top 9 bits");

  BatchSummary& summary_;
  std::array<std::uint16_t, k_places> places_;
};

// An amount as a whole number below 2^52, or false. Within that range the
// conversions are the signed ones, which need no test of the top bit.
bool whole_amount(double amount, std::uint64_t& value) {
  if (!(amount >= 0.0 && amount < k_amount_limit)) return false;
  const auto whole = static_cast<std::int64_t>(amount);
  value = static_cast<std::uint64_t>(whole);
  return static_cast<double>(whole) == amount;
}

// The time stamp of a session line where it raises neither an error nor a
// warning.
bool quiet_time(const Event& event, Timestamp& time) {
  // The date's warnings are the accounting's: its step and this one test
  // the same byte.
  if (event.stamp != StampReading::Usual) return false;
  time = event.time;
  return true;
}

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

// The events from `summary.from` on, played through from no skip and no
// session under way: where a step needs the accounting itself, the place
// of its event, else `count`. `skipped_whole` says whether the amounts of
// the events passed over in skips were whole.
std::size_t play(const Event* events, std::size_t count, const RunConfig& config,
                 BatchSummary& summary, bool& skipped_whole) {
  ShareFinder finder(summary);
  summary.shares[0] = NodeShare{};  // the node before
  summary.shares_used = 1;
  std::uint32_t current = 0;
  NodeShare* charged = &summary.shares[0];  // the share of `current`
  bool skipping = false;
  bool open = false;
  bool packet = false;
  bool packet_known = false;
  const bool ranged = has_date_range(config);
  for (std::size_t i = summary.from; i < count; ++i) {
    const Event& event = events[i];
    const auto kind = static_cast<LineKind>(event.kind);
    if (kind == LineKind::SessionStarted && summary.first_started < 0) {
      summary.first_started = static_cast<std::int32_t>(i);
    }
    // Names cut short are warned of, in a skip too: counted here, the
    // first one's place kept.
    if (kind == LineKind::PacketReceivedFrom && event.name_cut) {
      if (summary.names_cut++ == 0) summary.first_cut = static_cast<std::int32_t>(i);
    }
    if (skipping) {
      if (kind == LineKind::SessionComplete) skipping = false;
      // A name met in a skip is still a name the log holds.
      if (kind == LineKind::PacketReceivedFrom &&
          finder.find(event.name, event.name_length, config) < 0) {
        return i;
      }
      std::uint64_t ignored;
      if (has_amount(kind) && !whole_amount(event.amount, ignored)) {
        skipped_whole = false;
      }
      continue;
    }
    summary.last_counted = static_cast<std::int32_t>(i);
    switch (kind) {
      case LineKind::SessionStarted: {
        Timestamp t;
        if (!quiet_time(event, t)) return i;
        if (ranged && !in_date_range(config, t)) {
          skipping = true;
          summary.skip_cause = SkipCause::OutOfRange;
          break;
        }
        if (open) return i;  // a second start: an error
        open = true;
        packet = false;
        packet_known = true;
        ++summary.sessions;
        summary.session_opened = true;
        summary.session_start_event = static_cast<std::uint32_t>(i);
        summary.session_start = t;
        break;
      }
      case LineKind::SessionComplete: {
        Timestamp t;
        if (!quiet_time(event, t)) return i;
        if (!open) return i;  // an end without a start: an error
        const std::uint32_t duration =
            static_cast<std::uint32_t>(t) - static_cast<std::uint32_t>(summary.session_start);
        // A session without a packet and a negative connect time are warned of.
        if (!packet || static_cast<std::int32_t>(duration) < 0) return i;
        charged->connect_seconds += duration;
        open = false;
        break;
      }
      case LineKind::PacketReceivedFrom: {
        const int found = finder.find(event.name, event.name_length, config);
        if (found < 0) return i;
        NodeShare& share = summary.shares[static_cast<std::size_t>(found)];
        if (share.filtered) {
          if (open) --summary.sessions;
          open = false;
          skipping = true;
          summary.skip_cause = SkipCause::FilteredNode;
          break;
        }
        std::uint64_t amount;
        if (!whole_amount(event.amount, amount)) return i;
        if (!share.counted) {
          share.counted = true;
          summary.counted_order[summary.counted_used++] = static_cast<std::uint16_t>(found);
        }
        current = static_cast<std::uint32_t>(found);
        charged = &share;
        packet = true;
        packet_known = true;
        ++share.times_on;
        share.received += amount;
        break;
      }
      case LineKind::PacketCreated:
      case LineKind::PacketSent: {
        std::uint64_t amount;
        if (!whole_amount(event.amount, amount)) return i;
        (kind == LineKind::PacketCreated ? charged->created : charged->sent) += amount;
        break;
      }
      default:
        break;
    }
  }
  for (std::size_t k = 0; k < summary.shares_used; ++k) {
    const NodeShare& share = summary.shares[k];
    summary.received += share.received;
    summary.created += share.created;
    summary.sent += share.sent;
    summary.connect_seconds += share.connect_seconds;
  }
  summary.skipping = skipping;
  summary.session_open = open;
  summary.packet_known = packet_known;
  summary.packet_in_session = packet;
  summary.current_share = current;
  return count;
}

}  // namespace

void summarize_batch(const Event* events, std::size_t count, const RunConfig& config,
                     BatchSummary& summary) {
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
  bool skipped_whole = true;
  const std::size_t stop = play(events, count, config, summary, skipped_whole);
  summary.usable = stop == count;
  // The amounts counted in the play are whole; those of its skips, of the
  // events before it, and of those after the step it stopped at, are
  // looked at here.
  summary.all_whole =
      skipped_whole && amounts_whole(events, 0, summary.from) && amounts_whole(events, stop, count);
}

}  // namespace tavrin
