// The run's figures per day: what the accounting adds to the node table
// and the totals, added again to the day each figure belongs to, for the
// forms that show traffic over time.
//
// What a line adds goes to the day of that line: the times on and bytes
// received to the packet-received line's, the created and sent bytes to
// their lines'. A session's connect time, and the hub's count of it, go to
// the day of its Session Started line, and where the accounting takes the
// session off the count it comes off that day. A packet line whose date
// cannot be read goes to the day of the latest line before it, in the
// run, whose date was read (01/01/70 where there is none).
//
// Each figure of a day is added in the order of the log, as the totals
// are. Where every amount is a whole number and the totals stay within
// 2^53, as with every log of byte counts, each sum is exact, and so the
// days (and the months) of a figure add up to its total exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "calendar/timestamp.h"
#include "line_kinds/line_classifier.h"
#include "log/event.h"
#include "log/exact_sums.h"

namespace tavrin {

// The periods a form shows: none, or days or months.
enum class PeriodUnit : std::uint8_t { None, Day, Month };

// A node's additive figures in one period, as in its NodeRecord.
struct PeriodNode {
  std::uint64_t times_on = 0;
  std::int32_t connect_seconds = 0;  // a sum modulo 2^32, as the node's
  double bytes_received = 0.0;
  double bytes_sent = 0.0;
  double bytes_created = 0.0;

  // Whether anything counted in the period: a line that adds nothing
  // (a zero amount) leaves the node out of it.
  bool holds_something() const {
    return times_on != 0 || connect_seconds != 0 || bytes_received != 0.0 || bytes_sent != 0.0 ||
           bytes_created != 0.0;
  }
};

// The hub's additive figures in one period, as in RunTotals.
struct PeriodHub {
  std::int64_t sessions = 0;  // opened that day, less those taken back
  std::int32_t connect_seconds = 0;
  double bytes_received = 0.0;
  double bytes_sent = 0.0;
  double bytes_created = 0.0;
};

struct DayFigures {
  PeriodHub hub;
  std::vector<PeriodNode> nodes;  // by the node table's slot; those after the last charged absent

  PeriodNode& node(int slot) {
    const auto at = static_cast<std::size_t>(slot);
    if (at >= nodes.size()) nodes.resize(at + 1);
    return nodes[at];
  }
};

// The days of a run, by day number (01/01/70 is day 1).
class PeriodBook {
 public:
  // The figures of `day` (1 and more), made where new: from `blank`, an
  // empty day made beforehand, where there is one.
  DayFigures& day(std::int32_t day, std::unique_ptr<DayFigures>* blank = nullptr) {
    const auto at = static_cast<std::size_t>(day);
    if (at >= days_.size()) days_.resize(at + 1);
    if (!days_[at]) {
      if (blank != nullptr && *blank) {
        days_[at] = std::move(*blank);
      } else {
        days_[at] = std::make_unique<DayFigures>();
      }
    }
    return *days_[at];
  }
  // The figures of day `at`, or null where nothing was added to it.
  const DayFigures* find(std::size_t at) const {
    return at < days_.size() ? days_[at].get() : nullptr;
  }
  // One past the last day number that holds figures.
  std::size_t end() const { return days_.size(); }

  // Whether every byte figure of every day is a whole number, so that a
  // whole sum added to it at once gives what adding its parts one by one
  // gives. A node's sum can be whole where its days are not (half a byte
  // on each of two days), so the days keep their own note.
  bool whole() const { return whole_; }
  // An amount added to a day one by one: from one that is not a whole
  // number below 2^52 on, the days are not known to be whole.
  void note_amount(double amount) {
    std::uint64_t ignored;
    if (!whole_amount(amount, ignored)) whole_ = false;
  }

 private:
  std::vector<std::unique_ptr<DayFigures>> days_;
  bool whole_ = true;
};

// The day of an event's own line: a packet line's as the scanner read it
// for the periods, a session line's from its stamp; 0 where the line's date
// could not be read.
inline std::int32_t event_day(const Event& event) {
  switch (static_cast<LineKind>(event.kind)) {
    case LineKind::SessionStarted:
    case LineKind::SessionComplete:
      return event.stamp == StampReading::Unread ? 0 : day_of_timestamp(event.time);
    default:
      return event.day;
  }
}

}  // namespace tavrin
