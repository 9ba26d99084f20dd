#include "log/batch_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "calendar/date_warnings.h"
#include "config/config_warnings.h"
#include "log/event_scanner.h"
#include "log/log_reader.h"
#include "log/period_check.h"
#include "log/published_names.h"
#include "log/session_accounting.h"
#include "os/uneven_source.h"

namespace tavrin {
namespace {

// "MM/DD/YY  HH:MM": the time stamp columns of a log line.
std::string stamp(int month, int day, int year, int minute) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d  %02d:%02d", month, day, year, minute / 60 % 24,
                minute % 60);
  return text;
}

// What makes the logs below differ, each a chance in ten thousand per
// session or amount where it applies.
struct Mix {
  int nodes = 150;
  int filtered = 0;  // names that the exclude list holds
  int decimal = 0;  // an amount with a point
  int huge = 0;  // an amount near 2^50: the sums pass 2^53
  int no_packet = 0;  // a session without a packet line
  int backwards = 0;  // a session that ends before it starts
  int odd_date = 0;  // 04/31 or a year before 1970
  int out_of_range = 0;  // a session before the begin date
  int second_start = 0;  // an error: a session starts in a session
  int undated = 0;  // a packet line whose date cannot be read
  int sessions = 6000;
  // The sessions in time order over this many days, the last of each day
  // completed on the next; 0: each on a day of its month at random.
  int days = 0;
};

std::string make_log(const Mix& mix, unsigned seed) {
  auto pick = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  auto chance = [&](int in_10000) {
    return in_10000 > 0 && pick(10000) < static_cast<unsigned>(in_10000);
  };
  std::string text;
  auto amount = [&] {
    if (chance(mix.huge)) return std::to_string(1125899906842624ULL + pick(1000));
    std::string a = std::to_string(pick(100000));
    if (chance(mix.decimal)) a += ".25";
    return a;
  };
  auto name = [&] {
    const unsigned n = pick(static_cast<unsigned>(mix.nodes + mix.filtered));
    return (n < static_cast<unsigned>(mix.nodes) ? "N" : "X") + std::to_string(n);
  };
  auto packet_line = [&](int month, int day, int minute, const std::string& who) {
    std::string line = chance(mix.undated) ? "--/--/--  --:--" : stamp(month, day, 92, minute);
    line.resize(27, ' ');
    text += line + who + " Packet Received from : " + amount() + " bytes\n";
  };
  auto charge_lines = [&](int month, int day, int minute) {
    for (unsigned k = pick(3); k > 0; --k) {
      text += stamp(month, day, 92, minute) + "  Packet Successfully " +
              (pick(2) == 0 ? "Created (" : "Sent (") + amount() + " bytes)\n";
    }
  };
  int minute = 0;
  for (int s = 0; s < mix.sessions; ++s) {
    int month = 3 + s * 9 / mix.sessions;
    int day = 1 + static_cast<int>(pick(28));
    // In time order: the month and day of session `s`, and of the next.
    int end_month = month;
    int end_day = day;
    if (mix.days > 0) {
      const int at = s * mix.days / mix.sessions;
      const int next = (s + 1) * mix.days / mix.sessions;
      month = 3 + at / 28;
      day = 1 + at % 28;
      end_month = 3 + next / 28;
      end_day = 1 + next % 28;
    }
    int year = 92;
    if (chance(mix.out_of_range)) month = 1;
    std::string start_date = stamp(month, day, year, minute);
    if (chance(mix.odd_date))
      start_date = pick(2) == 0 ? stamp(4, 31, 92, minute) : stamp(month, day, 65, minute);
    text += start_date + "  Session Started with remote\n";
    if (pick(8) == 0) charge_lines(month, day, minute);  // charged to the node before
    if (!chance(mix.no_packet)) {
      for (unsigned p = 1 + pick(2); p > 0; --p) {
        packet_line(month, day, minute, name());
        charge_lines(month, day, minute);
      }
    }
    if (pick(20) == 0) text += "  a line of chatter\n";
    if (chance(mix.second_start)) text += stamp(month, day, year, minute) + "  Session Started\n";
    const int duration = chance(mix.backwards) ? -5 : 1 + static_cast<int>(pick(50));
    text += stamp(end_month, end_day, year, minute + duration) + "  Session Complete\n";
    if (pick(10) == 0) packet_line(month, day, minute, name());  // between sessions
    minute = (minute + 3) % (24 * 60 - 60);
  }
  return text;
}

// One run's accounting of one log, and how it ended.
struct Run {
  RunConfig config;
  NodeTable table;
  RunTotals totals;
  SessionState state;
  Diagnostics diagnostics;
  ListedNames listed;
  PeriodBook periods;
  const bool dated;
  SessionAccounting accounting{
      config, table, totals, state, diagnostics, dated ? &periods : nullptr, &listed};
  std::string ended = "read to the end";
  bool done = false;

  Run(const RunConfig& c, bool by_day) : config(c), dated(by_day) {
    reset_node_table(table);
    diagnostics.begin_file("hub.cfg");
    for (const char* name : {"N1", "X150", "NOBODY"}) listed.add("hub.cfg", 1, false, name);
    diagnostics.begin_file("hub.log");
    state.log_paths.push_back("hub.log");
  }

  void take(const EventBatch& batch) {
    if (done) return;
    try {
      if (!accounting.take(batch)) done = true;
    } catch (const FatalError& e) {
      ended = "error " + std::to_string(static_cast<int>(e.code())) + " at line " +
              std::to_string(e.line_number()) + ": " + e.what_happened();
      done = true;
    }
  }

  std::string outcome() {
    if (ended == "read to the end") accounting.end_of_log();
    std::string text;
    char line[300];
    for (std::size_t i = 0; i < k_node_slots; ++i) {
      const NodeRecord& n = table[i];
      std::snprintf(line, sizeof line, "%s %llu %d %a %a %a\n", n.name.c_str(),
                    static_cast<unsigned long long>(n.times_on), n.connect_seconds,
                    n.bytes_received, n.bytes_sent, n.bytes_created);
      text += line;
    }
    std::snprintf(line, sizeof line,
                  "sessions %u nodes %zu connect %d %a %a %a; open %d current %d start %d at %lld "
                  "packet %d skip cause %d ended in skip %d first %lld\n",
                  totals.sessions, table.size(), totals.connect_seconds, totals.bytes_received,
                  totals.bytes_sent, totals.bytes_created, state.session_open, state.current_node,
                  static_cast<int>(state.session_start),
                  static_cast<long long>(state.session_start_line), state.packet_in_session,
                  static_cast<int>(state.skip_cause), static_cast<int>(state.ended_in_skip),
                  static_cast<long long>(state.first_session_line_number));
    note_listed_names_unmet(diagnostics, listed);
    std::string days;
    if (dated) {
      const std::string differs = periods_against_totals(periods, table, totals);
      days = "\n" + describe_periods(periods) +
             (differs.empty() ? "the days add up to the totals\n" : differs);
    }
    return text + line + state.first_session_line + "\n" + diagnostics.text() + ended + days;
  }
};

struct Compared {
  std::string summed;
  std::string one_by_one;
  std::size_t usable = 0;  // batches whose summary could be taken
  std::size_t taken = 0;  // batches whose summary the accounting took
  std::size_t batches = 0;
};

// The log's batches as a scanning thread sums them up, taken by one
// accounting with their summaries and by another one event at a time.
// `dated`: counted per day too.
Compared compare(const std::string& text, const RunConfig& config, bool dated = false) {
  Run summed(config, dated);
  Run one_by_one(config, dated);
  Compared result;
  auto plain = std::make_unique<EventBatch>();
  MemorySource source(text);
  EventScanner scanner(source, k_default_block_size, &summed.config, dated);
  EventQueue queue(0, 1, 4, [&](EventBatch& batch) {
    ++result.batches;
    if (batch.summary.usable) ++result.usable;
    summed.take(batch);
    *plain = batch;
    plain->summary.usable = false;
    one_by_one.take(*plain);
    return !(summed.done && one_by_one.done);
  });
  queue.set_task_count(1);
  scanner.scan(queue, 0);
  queue.finish();
  result.taken = summed.accounting.batches_summed();
  result.summed = summed.outcome();
  result.one_by_one = one_by_one.outcome();
  return result;
}

RunConfig ranged_config() {
  RunConfig config;
  config.begin = read_timestamp(stamp(3, 1, 92, 0), k_session_line_stamp).value();
  config.end = read_timestamp(stamp(10, 31, 92, 0), k_session_line_stamp).value();
  config.exclude_on = true;
  node_list_reset(config.exclude_list);
  for (int n = 150; n < 160; ++n) node_list_append(config.exclude_list, "X" + std::to_string(n));
  return config;
}

TEST(BatchSummary, SummedBatchesLeaveWhatEventsOneByOneLeave) {
  struct Case {
    const char* what;
    Mix mix;
    bool ranged;
    bool most_usable;  // nearly every batch's summary can be taken
    bool ends_early = false;  // an error ends the run within the first batches
  };
  const Case cases[] = {
      {"whole numbers, 150 nodes", {}, false, true},
      {"ten nodes", {.nodes = 10}, false, true},
      {"a date range and names filtered out",
       {.filtered = 10, .out_of_range = 300, .sessions = 8000},
       true,
       true},
      {"a rare decimal amount", {.decimal = 3}, false, false},
      {"sums past 2^53", {.huge = 10}, false, false},
      {"warnings", {.no_packet = 5, .backwards = 5, .odd_date = 5}, false, false},
      {"everything at once",
       {.filtered = 10,
        .decimal = 3,
        .huge = 3,
        .no_packet = 3,
        .backwards = 3,
        .odd_date = 3,
        .out_of_range = 200,
        .sessions = 8000},
       true,
       false},
      {"a session started in a session", {.second_start = 2, .sessions = 24000}, false, false},
      {"more than 200 nodes", {.nodes = 240}, false, false, true},
  };
  for (const Case& c : cases) {
    for (unsigned seed : {1u, 2u, 3u}) {
      const Compared got = compare(make_log(c.mix, seed), c.ranged ? ranged_config() : RunConfig{});
      EXPECT_EQ(got.summed, got.one_by_one) << c.what << ", seed " << seed;
      if (c.ends_early) continue;
      EXPECT_GE(got.batches, 4u) << c.what;
      EXPECT_GT(got.usable, 0u) << c.what << ", seed " << seed;
      if (c.most_usable) {
        EXPECT_GE(got.usable + 1, got.batches) << c.what << ", seed " << seed;
        // ... and taken: a batch after a skip or a session across batches
        // starts between sessions again.
        EXPECT_GE(got.taken + 1, got.batches) << c.what << ", seed " << seed;
      }
    }
  }
}

// Counted per day, a batch's sums are marked where the day changes: the
// days, the totals and the table are what taking the events one by one
// leaves, batches across midnight are taken by their sums, and the days
// add up to the totals.
TEST(BatchSummary, DaysSummedAsOneByOne) {
  struct Case {
    const char* what;
    Mix mix;
    bool ranged;
    bool whole;  // every amount whole: the days add up to the totals exactly
  };
  const Case cases[] = {
      {"three days", {.sessions = 8000, .days = 3}, false, true},
      {"a date range and names filtered out",
       {.filtered = 10, .out_of_range = 300, .sessions = 8000, .days = 3},
       true,
       true},
      {"packet lines without a date", {.undated = 20, .sessions = 8000, .days = 3}, false, true},
      {"a day per batch or less", {.sessions = 6000, .days = 40}, false, true},
      {"days at random", {.sessions = 4000}, false, true},
      {"everything at once",
       {.filtered = 10,
        .decimal = 3,
        .no_packet = 3,
        .backwards = 3,
        .odd_date = 3,
        .out_of_range = 200,
        .undated = 5,
        .sessions = 8000,
        .days = 3},
       true,
       false},
  };
  for (const Case& c : cases) {
    for (unsigned seed : {1u, 2u}) {
      const std::string text = make_log(c.mix, seed);
      const RunConfig config = c.ranged ? ranged_config() : RunConfig{};
      const Compared got = compare(text, config, true);
      EXPECT_EQ(got.summed, got.one_by_one) << c.what << ", seed " << seed;
      // The totals as without the days.
      const std::string plain = compare(text, config).summed;
      EXPECT_EQ(got.summed.substr(0, plain.size()), plain) << c.what << ", seed " << seed;
      if (c.whole) {
        EXPECT_NE(got.summed.find("the days add up to the totals"), std::string::npos)
            << c.what << ", seed " << seed << ": " << got.summed;
      }
      EXPECT_GE(got.batches, 6u) << c.what;
      // Without noise every batch is summed, those that hold a midnight too
      // (but the first, which starts no summary where its sums could start).
      if (&c == &cases[0]) {
        EXPECT_GE(got.taken + 1, got.batches) << "seed " << seed;
      }
    }
  }
}

// Read by 1, 2, 3 and 16 threads, from a file and from a pipe, a log of
// many days gives the same days, and they add up to the totals.
TEST(BatchSummary, DaysAlikeAtEveryThreadCount) {
  const std::string text = make_log({.sessions = 30000, .days = 30}, 7);
  std::string expected;
  for (const std::size_t threads : {1, 2, 3, 16}) {
    for (const bool pipe : {false, true}) {
      RunConfig config;
      NodeTable table;
      reset_node_table(table);
      RunTotals totals;
      SessionState state;
      Diagnostics diagnostics;
      PeriodBook periods;
      LogReading reading;
      reading.threads = threads;
      reading.threads_from = 0;
      reading.range_size = 20 << 10;
      reading.stream_block = 20 << 10;
      MemorySource file(text);
      UnevenSource stream(text, {4000, 70000});
      read_log(pipe ? static_cast<ByteSource&>(stream) : file, config, table, totals, state,
               diagnostics, reading, &periods);
      const std::string got = describe_periods(periods);
      EXPECT_EQ(periods_against_totals(periods, table, totals), "") << threads << " threads";
      if (expected.empty()) {
        expected = got;
        EXPECT_GE(std::count(got.begin(), got.end(), 'd'), 30) << got;
      }
      EXPECT_EQ(got, expected) << threads << " threads" << (pipe ? ", pipe" : "");
    }
  }
}

// A range of one bound, the other left open: sessions past it are passed
// over alike with the sums and one by one.
TEST(BatchSummary, DateRangesOfOneBound) {
  RunConfig from;
  from.begin = read_timestamp(stamp(5, 1, 92, 0), k_session_line_stamp).value();
  RunConfig to;
  to.end = read_timestamp(stamp(8, 31, 92, 0), k_session_line_stamp).value();
  for (const RunConfig& config : {from, to}) {
    const char* what = config.begin > 0 ? "a begin date only" : "an end date only";
    for (unsigned seed : {1u, 2u}) {
      const std::string text = make_log({.sessions = 8000}, seed);
      const Compared got = compare(text, config);
      EXPECT_EQ(got.summed, got.one_by_one) << what << ", seed " << seed;
      EXPECT_GE(got.usable + 1, got.batches) << what << ", seed " << seed;
      EXPECT_GE(got.taken + 1, got.batches) << what << ", seed " << seed;
      // The range leaves sessions out.
      EXPECT_NE(got.summed, compare(text, RunConfig{}).summed) << what << ", seed " << seed;
    }
  }
}

// Whole sessions of `events` events in all (a multiple of 4), of `names`
// nodes in turn, each from N<first> on.
std::string sessions_of(std::size_t events, int names, int first = 0) {
  std::string text;
  for (std::size_t e = 0; e < events; e += 4) {
    std::string line = stamp(3, 15, 92, 600);
    line.resize(27, ' ');
    text += stamp(3, 15, 92, 600) + "  Session Started\n" + line + "N" +
            std::to_string(first + static_cast<int>(e / 4) % names) +
            " Packet Received from : 100 bytes\n" + stamp(3, 15, 92, 600) +
            "  Packet Successfully Sent (7 bytes)\n" + stamp(3, 15, 92, 610) +
            "  Session Complete\n";
  }
  return text;
}

// Where a batch begins in a state that its summary does not assume, or
// where its sums would break a limit, the events are taken one by one.
// The cases are laid out around the batch's size.
TEST(BatchSummary, WhereTheStateBeforeDecides) {
  constexpr std::size_t full = EventBatch::k_capacity;
  static_assert(full % 4 == 0 && full > 8);
  const auto at_line = [](const char* error, std::size_t line) {
    return std::string(error) + " at line " + std::to_string(line);
  };
  const std::string start = stamp(3, 20, 92, 600) + "  Session Started\n";
  const std::string early_start = stamp(1, 20, 92, 600) + "  Session Started\n";
  const std::string end = stamp(3, 20, 92, 620) + "  Session Complete\n";
  const std::string sent = stamp(3, 20, 92, 600) + "  Packet Successfully Sent (5 bytes)\n";
  auto packet = [](const char* name, const char* amount) {
    std::string line = stamp(3, 20, 92, 600);
    line.resize(27, ' ');
    return line + name + " Packet Received from : " + amount + " bytes\n";
  };
  struct Case {
    const char* what;
    std::string text;
    std::string ended;  // how the run ends
  };
  const Case cases[] = {
      // The first batch ends in a skip that began inside a counted session;
      // the second begins by ending the skip, with the session still under
      // way, so its next start is an error.
      {"a session still under way after a skip",
       sessions_of(full - 4, 5) + sent + sent + start + early_start + end + sessions_of(400, 5),
       at_line("error 1", full + 2)},
      // Whole totals, but a node's sum of 2^52 - 0.5 (its amount, the other
      // half went to another node): 1 and 1 more make 2^52 + 1 one by one
      // (2^52 + 0.5 rounds to 2^52), 2^52 + 2 at once.
      {"a node's sum that is not whole",
       start + packet("N0", "4503599627370495.5") + end + start + packet("N1", "0.5") + end +
           sessions_of(full - 8, 5, 10) + sent + sent + start + packet("N2", "5") + end + start +
           packet("N0", "1") + packet("N0", "1") + end + sessions_of(400, 5, 10),
       "read to the end"},
      // Parts of a byte, taken one by one before the second batch's sums:
      // the totals are whole, N0's sum is not.
      {"a decimal amount before a batch's sums",
       sessions_of(full, 5) + start + packet("N0", "0.25") + packet("N1", "0.75") + end + start +
           packet("N0", "1") + end + sessions_of(400, 5),
       "read to the end"},
      // The same in a batch taken one by one (a session without a packet is
      // warned of), before the third batch's sums.
      {"a decimal amount in a batch before",
       sessions_of(full, 5) + start + end + start + packet("N0", "0.25") + packet("N1", "0.75") +
           end + sessions_of(full - 4, 5) + start + packet("N0", "1") + end + sessions_of(400, 5),
       "read to the end"},
      // 199 nodes in the first batch; the second adds the 200th, 201st ...
      {"the 201st node in a summed batch", sessions_of(full, 199) + sessions_of(400, 4, 199),
       at_line("error 2", full + 6)},
  };
  for (const Case& c : cases) {
    const Compared got = compare(c.text, ranged_config());
    EXPECT_EQ(got.summed, got.one_by_one) << c.what;
    EXPECT_NE(got.summed.find(c.ended), std::string::npos) << c.what << ": " << got.summed;
    EXPECT_GE(got.usable, 1u) << c.what;
  }
}

// The places a scanning thread finds for its names hold only while the
// index is the one it found them in: batches summed before the batch that
// names their nodes is taken find none, and the accounting looks the names
// up again. Taken with those places, their figures would go to slots of no
// name.
TEST(BatchSummary, PlacesFoundInAnOlderIndexAreLookedUpAgain) {
  const std::string text = sessions_of(EventBatch::k_capacity, 5) + sessions_of(400, 5);
  for (const bool published : {false, true}) {
    // (struct: Run alone names the test's own Run().)
    struct Run summed(RunConfig{}, false);
    struct Run one_by_one(RunConfig{}, false);
    const PublishedNames& names = summed.table.published();
    MemorySource source(text);
    EventScanner scanner(source, k_default_block_size, &summed.config, false, &names);
    if (published) summed.table.publish_names();  // the index before any name
    // Every batch summed before any is taken.
    std::vector<std::unique_ptr<EventBatch>> batches;
    EventQueue queue(0, 1, 4, [&](EventBatch& batch) {
      batches.push_back(std::make_unique<EventBatch>(batch));
      return true;
    });
    queue.set_task_count(1);
    scanner.scan(queue, 0);
    queue.finish();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1]->summary.places_version != PublishedNames::k_none, published);
    for (const auto& batch : batches) {
      summed.take(*batch);
      batch->summary.usable = false;
      one_by_one.take(*batch);
    }
    EXPECT_EQ(summed.accounting.batches_summed(), 2u);
    EXPECT_EQ(summed.outcome(), one_by_one.outcome())
        << (published ? "published" : "not published");
  }
}

// A session across midnight in a summed batch: its connect time goes to
// its first day, and where a filtered node takes it off the count after
// midnight, it comes off that first day too.
TEST(BatchSummary, ASessionAcrossAMarkBelongsToItsFirstDay) {
  auto packet = [](int day, const char* name) {
    std::string line = stamp(3, day, 92, 1439);
    line.resize(27, ' ');
    return line + name + " Packet Received from : 100 bytes\n";
  };
  const std::string across = stamp(3, 15, 92, 1430) + "  Session Started\n" + packet(15, "N1") +
                             packet(16, "N2") + stamp(3, 16, 92, 10) + "  Session Complete\n";
  const std::string taken_back = stamp(3, 15, 92, 1430) + "  Session Started\n" + packet(15, "N1") +
                                 packet(16, "X150") + stamp(3, 16, 92, 10) + "  Session Complete\n";
  for (const std::string* session : {&across, &taken_back}) {
    // The first batch full; the session in the second, after its first
    // Session Complete, and sessions of the first day again after it.
    const std::string text = sessions_of(EventBatch::k_capacity, 5) + sessions_of(8, 5) + *session +
                             sessions_of(400, 5, 20);
    const Compared got = compare(text, ranged_config(), true);
    EXPECT_EQ(got.summed, got.one_by_one) << *session;
    ASSERT_EQ(got.batches, 2u) << *session;
    EXPECT_EQ(got.taken, 2u) << *session;  // the second by its sums
  }
}

// A session line whose date is warned of, in a batch that is summed up
// (after its first Session Complete): the accounting warns of it whether
// the batch comes with its summary, as with threads, or without, as with
// one thread; a date that is not warned of leaves every summary usable.
TEST(BatchSummary, NotedDatesInSummedBatchesAreWarnedOf) {
  constexpr std::size_t full = EventBatch::k_capacity;
  struct Case {
    const char* start;  // the session's dates, MM/DD/YY
    const char* end;
    const char* warning;  // a part of the warning; empty for none
  };
  const Case cases[] = {
      {"04/31/92", "05/01/92", "04/31/92 is not a date in the calendar (04/30 is the last day"},
      {"02/29/93", "03/01/93", "02/29/93 is not a date in the calendar (02/28 is the last day"},
      {"03/15/65", "03/15/65", "year 65 of 03/15/65 is read as 1970"},
      {"06/30/92", "06/31/92", "06/31/92 is not a date in the calendar (06/30 is the last day"},
      {"12/31/69", "12/31/69", "year 69 of 12/31/69 is read as 1970"},
      {"02/29/92", "02/29/92", ""},
      {"12/31/99", "12/31/99", ""},
      {"01/01/70", "01/01/70", ""},
  };
  for (const Case& c : cases) {
    std::string packet = std::string(c.start) + "  10:00";
    packet.resize(27, ' ');
    // The first batch full; in the second a session, then the one of the case.
    const std::string text = sessions_of(full, 5) + sessions_of(4, 5) + c.start +
                             "  10:00  Session Started\n" + packet +
                             "N1 Packet Received from : 100 bytes\n" + c.end +
                             "  10:10  Session Complete\n" + sessions_of(400, 5);
    const Compared got = compare(text, RunConfig{});
    EXPECT_EQ(got.summed, got.one_by_one) << c.start;
    ASSERT_EQ(got.batches, 2u) << c.start;
    if (*c.warning == '\0') {
      EXPECT_EQ(got.usable, 2u) << c.start;
      for (const char* dated : {"is not a date", "is read as 1970"}) {
        EXPECT_EQ(got.summed.find(dated), std::string::npos) << c.start << ": " << got.summed;
      }
    } else {
      EXPECT_EQ(got.usable, 1u) << c.start;
      EXPECT_NE(got.summed.find(c.warning), std::string::npos) << c.start << ": " << got.summed;
      EXPECT_NE(got.one_by_one.find(c.warning), std::string::npos)
          << c.start << ": " << got.one_by_one;
    }
  }
}

// The dates whose warnings a summary leaves to the accounting.
TEST(BatchSummary, DatesThatAreNoted) {
  struct Case {
    const char* date;
    bool noted;
  };
  const Case cases[] = {
      {"03/15/92", false}, {"04/30/92", false}, {"04/31/92", true},  {"02/29/92", false},
      {"02/29/93", true},  {"12/31/99", false}, {"01/01/70", false}, {"01/01/69", true},
      {"06/31/85", true},  {"02/28/93", false}, {"09/31/92", true},
  };
  for (const Case& c : cases) {
    Timestamp time = 0;
    const StampReading expected = c.noted ? StampReading::DateNoted : StampReading::Usual;
    EXPECT_EQ(read_session_line_stamp(std::string(c.date) + "  12:00", time), expected) << c.date;
  }
}

}  // namespace
}  // namespace tavrin
