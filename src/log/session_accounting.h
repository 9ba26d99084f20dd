// The session accounting: the events of the run's logs, in the order of
// each log, against the state of the run, by the session rules; the run's
// book of them. Everything here depends on what came before. The sessions
// are the run's, so a session that spans two log files is still accounted
// as one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "calendar/timestamp.h"
#include "config/listed_names.h"
#include "config/run_config.h"
#include "log/event_batch.h"
#include "log/node_table.h"
#include "log/period_book.h"
#include "log/session_rules.h"

namespace tavrin {

// The sessions of the run: one for the whole run, never reset between log
// files, but for a skip, which ends with its log.
struct SessionState : SessionCursor {
  int current_node = 0;  // slot charged with connect time and created and sent bytes
  // Where the run counts per period (PeriodBook): the day of the open
  // session's Session Started line, and the day of the latest line whose
  // date was read, day 1 (01/01/70) before there is one.
  std::int32_t session_day = 0;
  std::int32_t last_day = 1;

  // For the operator's warnings and messages only; nothing counted
  // depends on them.
  // Where the open session started: its line, in the log `session_start_log`
  // (counted from 0 in the order of `log_paths`).
  std::int64_t session_start_line = 0;
  std::size_t session_start_log = 0;
  std::vector<std::string> log_paths;  // the logs of the run so far, the one being read last

  // What the log just read held, set by each reading.
  std::uint64_t events_in_log = 0;  // session and packet lines, counted or not
  std::string first_session_line;  // its first Session Started line; empty when none
  std::int64_t first_session_line_number = 0;

  // The time stamps of a log's session lines, counted or not, for telling
  // logs given out of order.
  struct LogStamps {
    std::int64_t first_line = 0;  // the log's first session line; 0: none yet
    bool first_read = false;  // its stamp could be read, into `first`
    Timestamp first = 0;
    bool last_read = false;  // a stamp of the log was read: the last in `last`
    Timestamp last = 0;
    std::size_t log = 0;  // the log, in the order of `log_paths`
  };
  LogStamps log_stamps;  // of the log being read, or just read
  // Of the latest log before it whose stamps could be read; `last_read`
  // is false while there is none.
  LogStamps earlier_stamps;
  std::size_t logs_in_run = 0;  // the logs the command line names
  // The last log's accounting ended with every byte sum of the run exact
  // (SessionAccounting::whole_), so that the next need not look at every
  // node to know it.
  bool sums_whole = false;
};

// The accounting of one log. The names of the packet lines are looked up
// in the table's name index, which keeps for the run where each name goes;
// the include and exclude lists must not change once the logs are read.
class SessionAccounting {
 public:
  // With `periods`, every figure is added to the day it belongs to there
  // too, and the log's packet events must carry their day (event.h).
  SessionAccounting(const RunConfig& config, NodeTable& table, RunTotals& totals,
                    SessionState& state, Diagnostics& diagnostics, PeriodBook* periods = nullptr,
                    ListedNames* listed = nullptr);

  // Takes the log's next batch of events. Throws FatalError, with the line
  // number, where the log breaks the rules; false once a 0x1A byte has
  // ended the text: nothing after it counts.
  bool take(const EventBatch& batch);

  // The log has been read to its end.
  void end_of_log();

  // The configuration the run's batches are summed up for.
  const RunConfig& config() const { return rules_.config(); }

  // The batches of this log taken by their sums, in one step each.
  std::size_t batches_summed() const { return batches_summed_; }

  // Whether the run counts per period: the packet events must carry their day.
  bool dated() const { return periods_ != nullptr; }

  // The run's index of names as the threads that sum its batches see it.
  const PublishedNames& published_names() const { return table_.published(); }

 private:
  template <bool kDated>
  struct RunBook;  // the steps of the run's book, for the session rules
  // Takes the events of `batch` from its summary's first on, given that
  // they start `base` lines into the log, in one step where the summary
  // holds for the state the accounting is in and its sums stay exact;
  // false, with nothing changed, where they must be taken one by one.
  bool take_summary(const EventBatch& batch, std::int64_t base);
  // whole_, found from the run's sums where it is not yet known.
  bool sums_whole();
  template <bool kDated>
  void take_event(const EventBatch& batch, std::size_t i, std::int64_t base);
  template <bool kDated>
  void take_events(const EventBatch& batch, std::size_t from, std::size_t to, std::int64_t base);
  // The events from `from` to `to`, one by one.
  void take_events_of(const EventBatch& batch, std::size_t from, std::size_t to, std::int64_t base);
  void take_summary_days(const BatchSummary& summary,
                         const std::array<int, BatchSummary::k_shares>& slots);

  // The run's steps, which RunBook takes for the session rules
  // (session_rules.h).
  Step in_skip(const Event& event);
  void counted() { counted_line_ = line_number_; }
  bool session_time(const Event& event, Timestamp& time);
  void session_opened();
  [[noreturn]] Step second_start(Timestamp t);
  [[noreturn]] Step end_before_start(SkipCause ended_in_skip, Timestamp t);
  void session_closed(std::uint32_t duration, bool had_packet);
  NodeChoice packet_node(const Event& event);
  void session_taken_back() { --totals_.sessions; }
  // The period book's steps, where the run counts per period.
  void day_session_opened();
  void day_session_closed(std::uint32_t duration);
  void day_packet_received(const Event& event);
  void day_packet_charged(bool sent, const Event& event);
  Step packet_received(const Event& event);
  Step packet_charged(bool sent, const Event& event);

  // The rare stamps: one that could not be read (an error), one whose date
  // is warned of.
  [[gnu::cold]] void unusual_stamp(const Event& event);
  // The log's first session line, where `batch`, whose lines count from
  // `base`, holds it.
  void first_stamp(const EventBatch& batch, std::int64_t base);
  // The last stamp read of `batch`, kept as the log's last so far.
  void last_stamp(const EventBatch& batch);
  // `times` names cut short, the first in `event` of `batch`, at the line
  // at hand.
  [[gnu::cold]] void names_cut(const EventBatch& batch, const Event& event, std::uint64_t times);
  static const std::uint16_t* first_cut_from(const EventBatch& batch, std::size_t from);
  // What the message of an error at the line at hand adds where the line
  // is the log's first session line and the logs look out of order.
  std::string out_of_order(Timestamp t) const;
  std::string open_session() const;
  // Some name of the lists has not been met in a log yet.
  bool names_unmet() const { return listed_ != nullptr && listed_->unmet(); }
  // The slot of the node a packet-received line names, or -1.
  int node_slot(const Event& event);
  // The figures of `day`, where the run counts per period; where new,
  // made from `blank` if there is one (PeriodBook::day()).
  DayFigures& period(std::int32_t day, std::unique_ptr<DayFigures>* blank = nullptr) {
    if (day != period_day_) {
      period_ = &periods_->day(day, blank);
      period_day_ = day;
    }
    return *period_;
  }

  const SessionRules rules_;
  NodeTable& table_;
  RunTotals& totals_;
  SessionState& state_;
  Diagnostics& diagnostics_;
  NodeRecord* current_record_;  // the slot of state_.current_node
  int found_slot_ = 0;  // the slot packet_node() found
  std::int64_t line_number_ = 0;  // pieces read from this file, up to the event at hand
  std::int64_t line_base_ = 0;  // pieces of the segments already taken
  bool text_ended_ = false;
  std::uint64_t events_ = 0;  // of this log
  bool first_session_taken_ = false;
  // The log's first session line has been seen (SessionState::log_stamps).
  bool first_stamp_taken_ = false;
  std::int64_t counted_line_ = 0;  // the line of the latest event counted
  std::int64_t unended_line_ = 0;  // a last line without a line end, counted; else 0
  // Every byte sum of the run so far is a whole number within 2^53, so that
  // whole amounts add to it exactly, at once or one by one: as the run's
  // sums stood when it was found (whole_known_), and as the batches since
  // kept them. A node's sum never exceeds the total of its kind, so a batch
  // that keeps the totals within 2^53 keeps every node's exact too.
  bool whole_ = false;
  bool whole_known_ = false;
  // The log being read, counted from 0 in the order of `log_paths`: where
  // a session that starts is noted to start. Set by each take().
  std::size_t log_index_ = 0;
  std::size_t batches_summed_ = 0;
  PeriodBook* periods_;
  ListedNames* listed_;  // the names of the lists, where the run has them
  DayFigures* period_ = nullptr;  // the figures of period_day_
  std::int32_t period_day_ = 0;
  std::int32_t event_day_ = 0;  // where periods are counted: the day of the event at hand
};

}  // namespace tavrin
