// What a batch of events does to the run, worked out by the thread that
// scanned it, without the state of the run.
//
// The session accounting takes the batches of a log one at a time, in the
// order of the log; when several threads read, that one thread at a time
// would otherwise go through every event. But from the first Session
// Complete line of a batch on, the usual batch no longer depends on what
// came before: no skip and no session under way, only the node that was
// charged last. The thread that filled the batch plays its events from
// there through, under that assumption, and writes down their sums per node
// name. Where the accounting then finds the assumption true, it takes the
// sums in one step; anything the sums cannot say exactly (an error, a
// warning, an amount that is not a whole number, more names than fit) makes
// the summary unusable, and the accounting takes the events one by one, as
// a single thread does.
//
// Sums of whole numbers are exact in a double as long as they stay within
// 2^53: then adding a batch's sum in one step gives the very double that
// adding its amounts one after the other in the order of the log gives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "config/run_config.h"
#include "log/event.h"
#include "log/name_index.h"
#include "log/period_book.h"
#include "log/published_names.h"
#include "log/session_rules.h"

namespace tavrin {

// One node name's part of a summary. Share 0 is the node charged when the
// summary's first event is reached, whichever that is.
struct NodeShare {
  std::uint64_t name = 0;  // bytes of the name, zeros after them (packed_text)
  std::uint8_t length = 0;
  bool filtered = false;  // the include and exclude lists leave it out
  bool counted = false;  // met outside a skip (and not filtered): a node of the table
  // Where counted: its place in the index the summary was made with
  // (SummaryFigures::places_version), as NameIndex::find() gives it.
  std::int16_t place = NameIndex::k_not_met;
  std::uint32_t times_on = 0;
  std::uint32_t connect_seconds = 0;  // a sum modulo 2^32, as the accounting's
  std::uint64_t received = 0;  // whole numbers of bytes, each below 2^52
  std::uint64_t created = 0;
  std::uint64_t sent = 0;
};

// What a share has summed: its figures, as in NodeShare.
struct ShareSums {
  std::uint32_t times_on = 0;
  std::uint32_t connect_seconds = 0;
  std::uint64_t received = 0;
  std::uint64_t created = 0;
  std::uint64_t sent = 0;
};

// What a summary says besides its shares: small enough to be set afresh
// for every batch, where the shares are only written as far as they are used.
struct SummaryFigures {
  bool usable = false;
  // Every amount of the batch, those before `from` too, is a whole number
  // below 2^52 (whether or not the summary is usable).
  bool all_whole = false;
  std::uint32_t from = 0;  // the first event summed: the one after the first Session Complete
  // The version of the run's index of names that the shares' places were
  // found in (PublishedNames), or k_none where they were not looked for.
  std::uint64_t places_version = PublishedNames::k_none;
  std::uint32_t shares_used = 0;
  // The shares of counted nodes in the order their first counted line
  // comes, the order in which the accounting adds new nodes to the table.
  std::uint32_t counted_used = 0;
  // From `from` on: the first Session Started event, or -1.
  std::int32_t first_started = -1;
  // The last event counted (not in a skip), or -1.
  std::int32_t last_counted = -1;
  std::int32_t sessions = 0;  // sessions opened, less those taken back
  // The sums of every share, for the totals.
  std::uint64_t received = 0;
  std::uint64_t created = 0;
  std::uint64_t sent = 0;
  std::uint32_t connect_seconds = 0;
  // Where the sessions stand after the batch, played from the cursor
  // between sessions.
  SessionCursor cursor;
  bool session_opened = false;  // a session was opened from `from` on
  std::uint32_t session_start_event = 0;  // of the latest session opened
  std::uint32_t current_share = 0;  // the node charged at the end
  // Summed for a run that counts per period: the day of the lines from
  // the last day mark on (PeriodBook), 0 where no line's date was read;
  // the sessions opened in each day's part (less those taken back), the
  // part of the latest session opened, and the connect time of a session
  // that spans a mark, added where it completed but counted where it
  // started: sessions never nest, so one per mark at most.
  std::int32_t day = 0;
  std::uint32_t marks_used = 0;
  std::array<std::int32_t, 4> day_sessions{};  // by part: the marks' and the last
  std::uint32_t session_part = 0;
  struct MovedConnect {
    std::uint32_t from_part;
    std::uint32_t to_part;
    std::uint32_t share;
    std::uint32_t seconds;
  };
  std::uint32_t moved_used = 0;
  std::array<MovedConnect, 3> moved{};
};

// Where the day changes in a summary of a run that counts per period: the
// day of the part before it, and what each share had summed by then.
struct DayMark {
  std::int32_t day = 0;
  std::uint32_t shares_used = 0;
  std::array<ShareSums, 256> sums;  // as far as shares_used
};

// Empty days made by the thread that sums a batch of a run that counts
// per period, one for each part of the batch, for the accounting to take
// where the part's day is new: the first writing of a day's records is a
// fault for every page of new memory, and made there, one thread at a
// time, those faults were a third of the accounting's step for the days
// (bench/README.md, "Traffic over time"). Those not taken wait for the
// next use of the batch. A copy of a batch has none.
class BlankDays {
 public:
  static constexpr std::size_t k_parts = 4;

  BlankDays() = default;
  BlankDays(const BlankDays&) {}
  BlankDays& operator=(const BlankDays&) { return *this; }

  // Part `part` has a blank day of at least `nodes` records, where the
  // memory for it can be had.
  void prepare(std::size_t part, std::size_t nodes);
  // The blank day of `part`, for PeriodBook::day().
  std::unique_ptr<DayFigures>* of(std::size_t part) { return &days_[part]; }

 private:
  std::array<std::unique_ptr<DayFigures>, k_parts> days_;
};

struct BatchSummary : SummaryFigures {
  // Names of one batch, the node before included: a batch of 4096 events
  // meets 200 names at most in an ordinary log.
  static constexpr std::size_t k_shares = 256;

  // A batch of a run that counts per period sums up to this many days
  // and more: from a line of a day past them on, it is the accounting's.
  static constexpr std::size_t k_marks = 3;

  std::array<std::uint16_t, k_shares> counted_order{};
  std::array<NodeShare, k_shares> shares{};
  std::array<DayMark, k_marks> marks;
  // The accounting takes them from a batch it only reads.
  mutable BlankDays blanks;
};
static_assert(BatchSummary::k_marks + 1 == BlankDays::k_parts);
static_assert(BatchSummary::k_marks + 1 ==
              std::tuple_size_v<decltype(SummaryFigures::day_sessions)>);
static_assert(BatchSummary::k_marks == std::tuple_size_v<decltype(SummaryFigures::moved)>);
static_assert(BatchSummary::k_shares == std::tuple_size_v<decltype(DayMark::sums)>);

// Works out the summary of `count` events, for the run's configuration;
// `dated`: for a run that counts per period, whose packet events carry
// their day. Such a summary marks where the day changes, up to k_marks
// times; from a packet line whose date was not read on, the events are
// the accounting's, as it is the accounting that knows the day before.
// With `names`, the place of each counted share is found in the index it
// holds.
void summarize_batch(const Event* events, std::size_t count, const RunConfig& config, bool dated,
                     BatchSummary& summary, const PublishedNames::View* names = nullptr);

}  // namespace tavrin
