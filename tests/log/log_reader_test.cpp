#include "log/log_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/failing_allocation.h"
#include "base/fatal_error.h"
#include "config/config_reader.h"
#include "config/config_warnings.h"
#include "dostext/kernel_form_choice.h"
#include "dostext/scan_kernels.h"
#include "log/line_fields.h"
#include "os/failing_source.h"
#include "os/resized_file.h"
#include "os/uneven_source.h"

namespace tavrin {
namespace {

using namespace std::string_literals;

// "03/DD/92  HH:MM": the time stamp columns of a log line.
std::string stamp(int day, int minute_of_day) {
  char text[32];
  std::snprintf(text, sizeof text, "03/%02d/92  %02d:%02d", day, minute_of_day / 60,
                minute_of_day % 60);
  return text;
}

int at(const char* hh_mm) { return std::atoi(hh_mm) * 60 + std::atoi(hh_mm + 3); }

std::string started(const char* time, int day = 15) {
  return stamp(day, at(time)) + "  Session Started with remote\n";
}
std::string complete(const char* time, int day = 15) {
  return stamp(day, at(time)) + "  Session Complete\n";
}
// The node name stands at column 27.
std::string received(std::string_view name, std::string_view amount) {
  std::string line = stamp(15, 0);
  line.resize(27, ' ');
  line.append(name);
  line += " Packet Received from : ";
  line.append(amount);
  return line + " bytes\n";
}
std::string created(std::string_view amount) {
  return stamp(15, 0) + "  Packet Successfully Created (" + std::string(amount) + " bytes)\n";
}
std::string sent(std::string_view amount) {
  return stamp(15, 0) + "  Packet Successfully Sent (" + std::string(amount) + " bytes)\n";
}

Timestamp log_time(int day, const char* time) {
  return read_timestamp(stamp(day, at(time)), k_session_line_stamp).value();
}

struct Tally {
  std::uint64_t times_on;
  std::int32_t connect_seconds;
  double received;
  double sent;
  double created;
  bool operator==(const Tally&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Tally& t) {
  return out << "{times_on " << t.times_on << ", connect " << t.connect_seconds << ", received "
             << t.received << ", sent " << t.sent << ", created " << t.created << "}";
}

struct Log {
  RunConfig config;
  NodeTable table;
  RunTotals totals;
  SessionState state;
  Diagnostics diagnostics;

  Log() { reset_node_table(table); }

  void read(std::string_view text, std::size_t block_size = k_default_block_size) {
    MemorySource source(text);
    read_log(source, config, table, totals, state, diagnostics,
             LogReading{.block_size = block_size});
  }

  // What the FatalError that reading `text` raises says happened.
  std::string what(std::string_view text) {
    try {
      read(text);
    } catch (const FatalError& e) {
      return e.what_happened();
    }
    return "no error";
  }

  // Code and line number of the FatalError that reading `text` raises.
  std::pair<int, std::int64_t> fatal(std::string_view text,
                                     std::size_t block_size = k_default_block_size) {
    try {
      read(text, block_size);
    } catch (const FatalError& e) {
      return {static_cast<int>(e.code()), e.line_number()};
    }
    return {0, -1};
  }

  Tally slot(std::size_t index) const {
    const NodeRecord& n = table[index];
    return {n.times_on, n.connect_seconds, n.bytes_received, n.bytes_sent, n.bytes_created};
  }
  Tally node(std::string_view name) const {
    const int index = table.find(name);
    if (index < 0) {
      ADD_FAILURE() << "no node " << name;
      return {};
    }
    return slot(static_cast<std::size_t>(index));
  }
};

void exclude(RunConfig& config, std::string_view name) {
  config.exclude_on = true;
  if (config.exclude_list.text.empty()) node_list_reset(config.exclude_list);
  node_list_append(config.exclude_list, name);
}

void include(RunConfig& config, std::string_view name) {
  config.include_on = true;
  if (config.include_list.text.empty()) node_list_reset(config.include_list);
  node_list_append(config.include_list, name);
}

const std::string k_standard_session =
    started("10:00") + received("ALPHA", "250") + created("100") + sent("50") + complete("10:12");

TEST(ReadLog, StandardSession) {
  Log log;
  log.read(k_standard_session);
  EXPECT_EQ(log.table[0].name, "ALPHA");
  EXPECT_EQ(log.slot(0), (Tally{1, 720, 250, 50, 100}));
  EXPECT_EQ(log.totals.sessions, 1u);
  EXPECT_EQ(log.table.size(), 1u);
  EXPECT_EQ(log.totals.connect_seconds, 720);
  EXPECT_EQ(log.totals.bytes_received, 250);
  EXPECT_EQ(log.totals.bytes_sent, 50);
  EXPECT_EQ(log.totals.bytes_created, 100);
  EXPECT_FALSE(log.state.session_open);
}

TEST(ReadLog, TwoPacketsInOneSession) {
  Log log;
  log.read(started("10:00") + received("ALPHA", "250") + received("ALPHA", "12.5") +
           complete("10:30"));
  EXPECT_EQ(log.node("ALPHA"), (Tally{2, 1800, 262.5, 0, 0}));
  EXPECT_EQ(log.totals.sessions, 1u);
}

TEST(ReadLog, SessionWithoutPacketLineChargesTheCurrentNode) {
  Log log;
  // First of the run: slot 0, still empty, takes the time and the bytes.
  log.read(started("09:00") + created("7") + complete("09:10"));
  EXPECT_TRUE(log.table[0].empty());
  EXPECT_EQ(log.slot(0), (Tally{0, 600, 0, 0, 7}));
  EXPECT_EQ(log.table.size(), 0u);
  EXPECT_EQ(log.totals.sessions, 1u);

  // The first node named keeps what slot 0 holds.
  log.read(k_standard_session);
  EXPECT_EQ(log.table[0].name, "ALPHA");
  EXPECT_EQ(log.slot(0), (Tally{1, 1320, 250, 50, 107}));

  // A later file's session without a packet line goes to the node of the
  // last accepted packet, and so does a created line between sessions.
  log.read(started("11:00") + received("BETA", "1") + complete("11:01") + started("12:00") +
           complete("12:05") + sent("3"));
  EXPECT_EQ(log.node("BETA"), (Tally{1, 360, 1, 3, 0}));
  EXPECT_EQ(log.totals.sessions, 4u);
  EXPECT_EQ(log.totals.connect_seconds, 1680);
}

TEST(ReadLog, PacketsFromTwoNodesChargeTheSecond) {
  Log log;
  log.read(started("10:00") + received("ALPHA", "100") + created("10") + received("BETA", "200") +
           created("20") + sent("30") + complete("10:12"));
  EXPECT_EQ(log.node("ALPHA"), (Tally{1, 0, 100, 0, 10}));
  EXPECT_EQ(log.node("BETA"), (Tally{1, 720, 200, 30, 20}));
  EXPECT_EQ(log.totals.sessions, 1u);
  EXPECT_EQ(log.table.size(), 2u);
}

TEST(ReadLog, DateRangeBoundsAreInclusive) {
  struct Case {
    int day;
    const char* time;
    bool counted;
  };
  const Case cases[] = {
      {10, "07:59", false}, {10, "08:00", true},  {15, "12:00", true},
      {20, "18:00", true},  {20, "18:01", false}, {25, "00:00", false},
  };
  for (const Case& c : cases) {
    Log log;
    log.config.begin = log_time(10, "08:00");
    log.config.end = log_time(20, "18:00");
    log.read(started(c.time, c.day) + received("ALPHA", "5") + created("3") +
             complete(c.time, c.day));
    EXPECT_EQ(log.totals.sessions, c.counted ? 1u : 0u) << c.day << " " << c.time;
    EXPECT_EQ(log.table.find("ALPHA") >= 0, c.counted) << c.day << " " << c.time;
    EXPECT_EQ(log.totals.bytes_created, c.counted ? 3.0 : 0.0) << c.day << " " << c.time;
  }
}

TEST(ReadLog, OutOfRangeSessionIsSkippedWhole) {
  Log log;
  log.config.begin = log_time(10, "00:00");
  // Nothing inside the skip is parsed: neither the bad stamp of the inner
  // Session Started line nor that of the Session Complete that ends it.
  log.read(started("23:00", 9) + "garbage  Session Started\n" + received("BETA", "9") +
           created("9") + sent("9") + "xx/xx/xx  xx:xx  Session Complete\n" + k_standard_session);
  EXPECT_EQ(log.table.find("BETA"), -1);
  EXPECT_EQ(log.table.size(), 1u);
  EXPECT_EQ(log.totals.sessions, 1u);
  EXPECT_EQ(log.node("ALPHA"), (Tally{1, 720, 250, 50, 100}));
}

TEST(ReadLog, EndOfFileInsideASkip) {
  Log log;
  log.config.begin = log_time(10, "00:00");
  log.read(started("23:00", 9) + received("BETA", "9"));
  EXPECT_EQ(log.totals.sessions, 0u);
  EXPECT_EQ(log.table.size(), 0u);
  EXPECT_FALSE(log.state.session_open);
  // The skip ends with its file: the next file's Session Complete finds no
  // session open.
  EXPECT_EQ(log.fatal(complete("10:00")), std::make_pair(3, std::int64_t{1}));

  Log filtered;
  exclude(filtered.config, "BETA");
  filtered.read(started("10:00") + received("BETA", "9") + created("4"));
  EXPECT_EQ(filtered.totals.sessions, 0u);
  EXPECT_FALSE(filtered.state.session_open);
  EXPECT_EQ(filtered.totals.bytes_created, 0.0);
}

TEST(ReadLog, ExcludedNodeSessionCountsNothing) {
  Log log;
  exclude(log.config, "BETA");
  log.read(k_standard_session + started("11:00") + received("BETA", "9") + created("9") +
           sent("9") + complete("11:30") + created("5"));
  EXPECT_EQ(log.totals.sessions, 1u);
  EXPECT_EQ(log.table.size(), 1u);
  EXPECT_EQ(log.table.find("BETA"), -1);
  // current_node stays with ALPHA: the created line after the skip is its.
  EXPECT_EQ(log.node("ALPHA"), (Tally{1, 720, 250, 50, 105}));
  EXPECT_EQ(log.totals.connect_seconds, 720);
  EXPECT_EQ(log.totals.bytes_received, 250);
}

TEST(ReadLog, FilteredPacketAfterASelectedOne) {
  Log log;
  exclude(log.config, "BETA");
  log.read(started("10:00") + received("ALPHA", "100") + received("BETA", "50") + created("10") +
           complete("10:12"));
  EXPECT_EQ(log.node("ALPHA"), (Tally{1, 0, 100, 0, 0}));
  EXPECT_EQ(log.totals.sessions, 0u);
  EXPECT_EQ(log.totals.connect_seconds, 0);
  EXPECT_EQ(log.totals.bytes_created, 0.0);
}

TEST(ReadLog, FilteredPacketWithNoSessionOpenLeavesSessionsAlone) {
  Log log;
  exclude(log.config, "BETA");
  // The skip still runs to the Session Complete, which raises no error.
  log.read(received("BETA", "9") + created("9") + complete("10:00"));
  EXPECT_EQ(log.totals.sessions, 0u);
  log.read(k_standard_session + received("BETA", "9") + complete("11:00"));
  EXPECT_EQ(log.totals.sessions, 1u);
  EXPECT_EQ(log.node("ALPHA"), (Tally{1, 720, 250, 50, 100}));
}

TEST(ReadLog, LowerCaseNamesAreNeverInAList) {
  Log included;
  include(included.config, "alpha");  // stored as ALPHA
  included.read(started("09:00") + received("Alpha", "9") + complete("09:05") + k_standard_session);
  EXPECT_EQ(included.table.find("Alpha"), -1);
  EXPECT_EQ(included.node("ALPHA"), (Tally{1, 720, 250, 50, 100}));
  EXPECT_EQ(included.totals.sessions, 1u);

  Log excluded;
  exclude(excluded.config, "alpha");
  excluded.read(started("09:00") + received("alpha", "9") + complete("09:05"));
  EXPECT_EQ(excluded.node("alpha"), (Tally{1, 300, 9, 0, 0}));
  EXPECT_EQ(excluded.totals.sessions, 1u);
}

TEST(ReadLog, FatalErrors) {
  const std::string line_of_100 = std::string(99, '-') + "\n";
  // "Session Started" begins at column 73 and ends after the 80th character.
  std::string split_keyword = stamp(15, at("09:00"));
  split_keyword.resize(73, ' ');
  split_keyword += "Session Started\n";
  const std::string bad_complete = "01/xx/92  10:00  Session Complete\n";

  struct Case {
    const char* name;
    std::string text;
    ErrorCode code;
    std::int64_t line;
  };
  const Case cases[] = {
      {"second start", started("10:00") + started("10:05"), ErrorCode::MissingSessionEnd, 2},
      {"second start after a skipped session",
       started("10:00") + started("10:01", 9) + received("A", "1") + complete("10:02", 9) +
           started("10:05"),
       ErrorCode::MissingSessionEnd, 5},
      {"complete first", "header\n" + complete("10:00"), ErrorCode::SessionEndBeforeStart, 2},
      {"second complete", k_standard_session + complete("10:15"), ErrorCode::SessionEndBeforeStart,
       6},
      {"bad stamp on a start", "01/15/92  1x:00  Session Started\n", ErrorCode::InvalidDate, 1},
      {"bad stamp on a complete, none open", bad_complete, ErrorCode::InvalidDate, 1},
      {"bad stamp on a complete, one open", started("10:00") + bad_complete, ErrorCode::InvalidDate,
       2},
      {"a line of 100 counts twice", line_of_100 + started("10:00") + started("10:05"),
       ErrorCode::MissingSessionEnd, 4},
      {"cr lf", "x\r\n" + std::string(99, '-') + "\r\n" + complete("10:00"),
       ErrorCode::SessionEndBeforeStart, 4},
      {"split keyword is not found", split_keyword + complete("10:00"),
       ErrorCode::SessionEndBeforeStart, 3},
  };
  for (const Case& c : cases) {
    Log log;
    log.config.begin = log_time(10, "00:00");
    EXPECT_EQ(log.fatal(c.text), std::make_pair(static_cast<int>(c.code), c.line)) << c.name;
  }
}

TEST(ReadLog, TwoHundredAndFirstNode) {
  std::string text = "header\n";
  for (int i = 0; i < 200; ++i) text += received("N" + std::to_string(i), "1");
  Log log;
  log.read(text + received("N0", "1") + received("N199", "1"));
  EXPECT_EQ(log.table.size(), 200u);
  EXPECT_EQ(log.table[199].name, "N199");
  EXPECT_EQ(log.node("N199").times_on, 2u);

  Log full;
  EXPECT_EQ(full.fatal(text + received("N5", "1") + received("N200", "1")),
            std::make_pair(static_cast<int>(ErrorCode::TooManyNodes), std::int64_t{203}));
}

// The names of a run are judged once for all its logs: a name filtered out
// in one log takes no slot in the next, not even with the table full, and
// the 201st selected name is the error at its line of the log it is in.
TEST(ReadLog, NamesAcrossTheLogsOfARun) {
  Log log;
  exclude(log.config, "OMEGA");
  std::string names;
  for (int i = 0; i < 199; ++i) names += received("N" + std::to_string(i), "1");
  log.read(received("OMEGA", "5") + complete("10:00") + names);
  EXPECT_EQ(log.table.size(), 199u);
  log.read("x\n" + received("N7", "2") + received("OMEGA", "5") + complete("10:00") +
           received("LAST", "3") + received("OMEGA", "5") + complete("10:00") +
           received("N0", "1"));
  EXPECT_EQ(log.table.size(), 200u);
  EXPECT_EQ(log.table.find("OMEGA"), -1);
  EXPECT_EQ(log.node("N7").times_on, 2u);
  EXPECT_EQ(log.node("LAST"), (Tally{1, 0, 3, 0, 0}));
  EXPECT_EQ(log.totals.bytes_received, 199 + 2 + 3 + 1);
  EXPECT_EQ(log.fatal(received("OMEGA", "5") + complete("10:00") + received("N5", "1") +
                      received("NEW", "1")),
            std::make_pair(static_cast<int>(ErrorCode::TooManyNodes), std::int64_t{4}));
}

// More names than the reader keeps track of, nearly all filtered out, each
// met twice: every one is still judged by the lists.
TEST(ReadLog, ManyNamesFilteredOut) {
  Log log;
  include(log.config, "KEEP");
  std::string text;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 700; ++i) {
      text += started("10:00") + received("X" + std::to_string(i), "1") + complete("10:01");
      if (i % 100 == 0) text += started("10:00") + received("KEEP", "2") + complete("10:05");
    }
  }
  log.read(text);
  EXPECT_EQ(log.table.size(), 1u);
  EXPECT_EQ(log.node("KEEP"), (Tally{14, 14 * 300, 28, 0, 0}));
  EXPECT_EQ(log.totals.sessions, 14u);
}

TEST(ReadLog, KeywordInALaterPieceUsesThatPiecesColumns) {
  Log log;
  log.read(std::string(80, '-') + started("10:00") + received("ALPHA", "1") + complete("10:07"));
  EXPECT_EQ(log.totals.sessions, 1u);
  EXPECT_EQ(log.node("ALPHA").connect_seconds, 420);
}

// A line whose first piece is exactly 80 bytes: `head` at its start,
// `text` at `position`, blanks elsewhere. Either 79 characters and a line
// feed, or the first 80 characters of a longer line.
std::string piece_with(std::string_view head, std::size_t position, std::string_view text,
                       bool longer) {
  std::string line(head);
  line.resize(position, ' ');
  line.append(text);
  line.resize(longer ? 80 : 79, ' ');
  return line + (longer ? "+tail\n" : "\n");
}

// 64 copies of `lines`, each behind a line of another length, so that the
// pieces start at every place within the reader's 64-byte words.
std::string at_every_shift(const std::string& lines) {
  std::string text;
  for (std::size_t shift = 0; shift < 64; ++shift) text += std::string(shift, '~') + "\n" + lines;
  return text;
}

const std::size_t k_some_block_sizes[] = {k_default_block_size, 7, 81};

// A counted keyword is found wherever it starts in a piece of 80 bytes; the
// marks of positions 64 to 79 are kept apart from those of 0 to 63. The
// session keywords stand behind the time stamp, from position 15 to the
// last that holds them (65 for "Session Started" in 80 characters).
TEST(ReadLog, SessionKeywordsAtEveryPositionOfAPiece) {
  for (const bool longer : {false, true}) {
    const std::size_t width = longer ? 80 : 79;
    for (std::size_t position = 15; position + 15 <= width; ++position) {
      const std::size_t complete_at = std::min(position, width - 16);
      const std::string text = at_every_shift(
          piece_with(stamp(15, at("10:00")), position, "Session Started", longer) +
          piece_with(stamp(15, at("10:01")), complete_at, "Session Complete", longer));
      for_each_form([&] {
        for (const std::size_t block : k_some_block_sizes) {
          SCOPED_TRACE(testing::Message()
                       << "at " << position << ", width " << width << ", block " << block);
          Log log;
          ASSERT_EQ(log.fatal(text, block), std::make_pair(0, std::int64_t{-1}));
          EXPECT_EQ(log.totals.sessions, 64u);
          EXPECT_EQ(log.totals.connect_seconds, 64 * 60);
        }
      });
    }
  }
}

// The packet keywords need no time stamp, so they are tried from position 0
// on, their amounts in the same piece.
TEST(ReadLog, PacketKeywordsAtEveryPositionOfAPiece) {
  const std::string texts[] = {"Packet Received from : 5", "Packet Successfully Created (5)",
                               "Packet Successfully Sent (5)"};
  for (const bool longer : {false, true}) {
    const std::size_t width = longer ? 80 : 79;
    for (std::size_t k = 0; k < 3; ++k) {
      for (std::size_t position = 0; position + texts[k].size() <= width; ++position) {
        const std::string text = at_every_shift(piece_with("", position, texts[k], longer));
        for_each_form([&] {
          for (const std::size_t block : k_some_block_sizes) {
            SCOPED_TRACE(testing::Message() << texts[k] << " at " << position << ", width " << width
                                            << ", block " << block);
            Log log;
            log.read(text, block);
            EXPECT_EQ(log.totals.bytes_received, k == 0 ? 64 * 5 : 0);
            EXPECT_EQ(log.totals.bytes_created, k == 1 ? 64 * 5 : 0);
            EXPECT_EQ(log.totals.bytes_sent, k == 2 ? 64 * 5 : 0);
          }
        });
      }
    }
  }
}

// A keyword that does not end within its 80-character piece runs into the
// next piece and is not one, though the reader marks the pair it starts
// with at the positions from which 15 bytes remain (up to 65).
TEST(ReadLog, KeywordCutAtTheEndOfAPieceIsNotFound) {
  for (const std::string_view keyword :
       {"Session Started", "Session Complete", "Packet Received from"}) {
    for (std::size_t position = 81 - keyword.size(); position < 80; ++position) {
      std::string line = stamp(15, at("10:00"));
      line.resize(position, ' ');
      const std::string text = at_every_shift(line + std::string(keyword) + " : 5\n");
      for (const std::size_t block : k_some_block_sizes) {
        SCOPED_TRACE(testing::Message() << keyword << " at " << position << ", block " << block);
        Log log;
        ASSERT_EQ(log.fatal(text, block), std::make_pair(0, std::int64_t{-1}));
        EXPECT_EQ(log.totals.sessions, 0u);
        EXPECT_EQ(log.table.size(), 0u);
      }
    }
  }
}

// An amount is read within its own piece: digits that reach the end of an
// 80-character piece and go on in the next one count only as far as the
// piece goes, for each of the three amounts.
TEST(ReadLog, AnAmountEndsWithItsPiece) {
  struct Case {
    const char* in_piece;  // the amount's characters up to the 80th
    const char* after;  // what follows in the next piece
    double amount;
  };
  const Case cases[] = {
      {"7", "0000", 7}, {"12345", "678", 12345}, {"123456789", "1", 123456789},
      {"12.", "5", 12}, {"1.2", "34", 1.2},      {"", "42", 0},
  };
  const std::string heads[] = {
      stamp(15, 0) + std::string(12, ' ') + "ALPHA Packet Received from : ",
      stamp(15, 0) + "  Packet Successfully Created (",
      stamp(15, 0) + "  Packet Successfully Sent (",
  };
  for (const Case& c : cases) {
    for (std::size_t kind = 0; kind < 3; ++kind) {
      std::string line = heads[kind];
      line.resize(80 - std::string_view(c.in_piece).size(), ' ');
      line += c.in_piece;
      ASSERT_EQ(line.size(), 80u);
      line += std::string(c.after) + " bytes\n";
      const std::string text =
          started("10:00") + (kind == 0 ? line : received("ALPHA", "0") + line) + complete("10:05");
      for (const std::size_t block : k_some_block_sizes) {
        Log log;
        log.read(text, block);
        const Tally alpha = log.node("ALPHA");
        const double got = kind == 0 ? alpha.received : kind == 1 ? alpha.created : alpha.sent;
        EXPECT_EQ(got, c.amount) << heads[kind] << c.in_piece << "|" << c.after << ", block "
                                 << block;
      }
    }
  }
}

// An error ends the reading of the log soon after the batch that holds it:
// the rest of a long log is not read.
TEST(ReadLog, AnErrorEndsTheReading) {
  std::string text = started("10:00") + started("10:05");
  for (int i = 0; i < 5000; ++i) text += sent("1");
  const std::size_t errors_end = text.size();
  const std::string filler = std::string(79, 'x') + "\n";
  while (text.size() < errors_end + (std::size_t{8} << 20)) text += filler;
  for (const std::size_t threads : {1, 3}) {
    Log log;
    MemorySource bytes(text);
    CountingSource source(bytes);
    LogReading reading;
    reading.threads = threads;
    reading.threads_from = 0;
    // Ranges small against the log, so that the threads' tasks under way
    // read but a small part of it.
    reading.range_size = 64 << 10;
    try {
      read_log(source, log.config, log.table, log.totals, log.state, log.diagnostics, reading);
      ADD_FAILURE() << "no error";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.code(), ErrorCode::MissingSessionEnd);
      EXPECT_EQ(e.line_number(), 2);
    }
    // One thread reads one block past the batch; threads a few ranges.
    EXPECT_LT(source.bytes(),
              threads == 1 ? errors_end + 2 * k_default_block_size : text.size() / 2)
        << threads << " threads";
  }
}

TEST(ReadLog, SessionSpanningTwoFiles) {
  Log log;
  log.read(started("10:00") + received("ALPHA", "250"));
  EXPECT_TRUE(log.state.session_open);
  log.read(complete("10:12"));
  EXPECT_EQ(log.node("ALPHA"), (Tally{1, 720, 250, 0, 0}));
  EXPECT_FALSE(log.state.session_open);
  // Line numbers start again in every file.
  EXPECT_EQ(log.fatal("x\n" + complete("10:20")), std::make_pair(3, std::int64_t{2}));
}

TEST(ReadLog, NegativeDurationLowersConnectTime) {
  Log log;
  log.read(k_standard_session + started("11:00") + complete("10:50") + started("12:00") +
           complete("11:00"));
  EXPECT_EQ(log.node("ALPHA").connect_seconds, 720 - 600 - 3600);
  EXPECT_EQ(log.totals.connect_seconds, 720 - 600 - 3600);
}

TEST(ReadLog, WhatTheErrorsSay) {
  Log log;
  EXPECT_EQ(log.what("x\n01/15/92  1x:00  Session Started\n"),
            "invalid date or time in \"01/15/92  1x:00\" (MM/DD/YY at columns 0 to 7, HH:MM at "
            "columns 10 to 14)");
  EXPECT_EQ(log.what("01/15/\x1b  Session Complete\n"),
            "invalid date or time in \"01/15/?  Sessio\" (MM/DD/YY at columns 0 to 7, HH:MM at "
            "columns 10 to 14)");

  std::string nodes;
  for (int i = 0; i < 200; ++i) nodes += received("N" + std::to_string(i), "1");
  Log full;
  const std::string keep_out =
      "; include= or exclude= lines in a configuration file (/c), or a begindate= and enddate= "
      "range, keep nodes out of the count";
  EXPECT_EQ(full.what(nodes + received("OMEGA", "1")),
            "more than 200 nodes: OMEGA is the 201st" + keep_out);
  Log unnamed;
  EXPECT_EQ(unnamed.what(nodes + received("", "1")),
            "more than 200 nodes: the empty name (no letter or digit at column 27) is the 201st" +
                keep_out);

  // A second start names where the open session started, and its node;
  // in another log, that log.
  const std::string second_start =
      "Session Started while a session is open (missing Session End line): the open session "
      "started at line ";
  Log open;
  EXPECT_EQ(open.what("x\n" + started("10:00") + received("ALPHA", "1") + started("11:00")),
            second_start + "2, node ALPHA, and has no Session Complete line");
  Log spanning;
  spanning.state.log_paths = {"mon.log"};
  spanning.read(started("10:00"));
  spanning.state.log_paths.push_back("tue.log");
  EXPECT_EQ(spanning.what(started("11:00")),
            second_start +
                "1 of mon.log, no packet received in it yet, and has no Session Complete line");
}

// A Session Complete line that finds no session open at the start of a log
// is most likely the end of a session that the log before left uncounted:
// such a session is skipped only to the end of its own file.
TEST(ReadLog, SessionEndAfterAnUncountedSessionSaysWhy) {
  const std::string own =
      "Session Complete while no session is open (Session End before a Session Start)";
  const std::string range = own +
                            ": the log before ended inside a session that was not counted (it "
                            "started outside the date range), and such a session ends with its log";
  const std::string filtered = own +
                               ": the log before ended inside a session that was not counted (its "
                               "node is filtered out by the include or exclude lines), and such a "
                               "session ends with its log";
  struct Case {
    const char* name;
    std::vector<std::string> files;  // the last one raises the error
    std::string what;
  };
  const Case cases[] = {
      {"out of range",
       {started("23:00", 9) + received("BETA", "9"), "x\n" + complete("00:10")},
       range},
      {"filtered node", {started("10:00") + received("GAMMA", "9"), complete("10:30")}, filtered},
      {"a log without session lines between",
       {started("23:00", 9), "x\n", complete("00:10")},
       range},
      {"no skip", {k_standard_session, complete("11:00")}, own},
      {"a session of this log came first",
       {started("23:00", 9), started("10:00") + complete("10:05") + complete("10:06")},
       own},
      {"an out-of-range start of this log came first",
       {started("23:00", 9), started("23:30", 9) + complete("23:40", 9) + complete("10:06")},
       own},
      {"a filtered packet of this log came first",
       {started("23:00", 9), received("GAMMA", "1") + complete("10:00") + complete("10:06")},
       own},
      {"the skip ended in its own log",
       {started("23:00", 9) + complete("23:10", 9), complete("10:00")},
       own},
  };
  for (const Case& c : cases) {
    Log log;
    log.config.begin = log_time(10, "00:00");
    exclude(log.config, "GAMMA");
    for (std::size_t i = 0; i + 1 < c.files.size(); ++i) log.read(c.files[i]);
    EXPECT_EQ(log.what(c.files.back()), c.what) << c.name;
  }
}

// The reader's warnings, as a run notes them.
struct WarnedLog : Log {
  WarnedLog() { diagnostics.begin_file("hub.log"); }
};

TEST(ReadLog, SessionsWithoutAPacket) {
  WarnedLog log;
  // The first session has no packet, then ALPHA's, then one without again,
  // after a packet received between two sessions.
  log.read(started("09:00") + complete("09:05") + k_standard_session + received("BETA", "1") +
           started("11:00") + created("7") + complete("11:10"));
  EXPECT_EQ(log.diagnostics.count(WarningKind::SessionWithoutPacket), 2u);
  EXPECT_EQ(log.diagnostics.text(),
            "tavrin: hub.log:2: warning: session with no packet received: its connect time and "
            "the bytes sent in it went to the node of the run's first packet, none having come "
            "yet (and 1 more such session)\n");

  WarnedLog later;
  later.read(k_standard_session + started("11:00") + complete("11:10"));
  EXPECT_EQ(later.diagnostics.text(),
            "tavrin: hub.log:7: warning: session with no packet received: its connect time and "
            "the bytes sent in it went to ALPHA, the node of the last packet received\n");

  // A packet in the part of a session in the log before counts.
  WarnedLog spanning;
  spanning.read(started("10:00") + received("ALPHA", "1"));
  spanning.read(complete("10:12"));
  EXPECT_EQ(spanning.diagnostics.text(), "");
}

// Only a session that completes before it starts is warned of: one that
// completes in the minute it started, or later, is not; one a minute early,
// or a day early at the same time of day, is.
TEST(ReadLog, OnlyANegativeConnectTimeIsWarnedOf) {
  struct Case {
    const char* start;
    const char* end;
    int end_day;
    std::int32_t connect;  // seconds
    std::size_t warned;
  };
  const Case cases[] = {
      {"10:00", "10:00", 15, 0, 0},      {"10:00", "10:01", 15, 60, 0},
      {"23:59", "00:00", 16, 60, 0},     {"10:00", "09:59", 15, -60, 1},
      {"10:00", "10:00", 14, -86400, 1},
  };
  for (const Case& c : cases) {
    WarnedLog log;
    log.read(started(c.start) + received("ALPHA", "1") + complete(c.end, c.end_day));
    EXPECT_EQ(log.node("ALPHA").connect_seconds, c.connect) << c.start << " to " << c.end;
    EXPECT_EQ(log.diagnostics.count(WarningKind::NegativeConnectTime), c.warned)
        << c.start << " to " << c.end;
    EXPECT_EQ(log.diagnostics.text().empty(), c.warned == 0) << log.diagnostics.text();
  }
}

TEST(ReadLog, NegativeConnectTimesAndEarlyYears) {
  WarnedLog log;
  log.read(k_standard_session + started("11:00") + received("ALPHA", "1") + complete("10:48") +
           started("12:00") + received("ALPHA", "1") + complete("11:00"));
  EXPECT_EQ(log.diagnostics.text(),
            "tavrin: hub.log:8: warning: session completed 12 minutes before it started; the "
            "negative time is added to the connect time (and 1 more such session)\n");

  // Years 00 to 69 on the session lines that are read; those inside a skip
  // are not.
  WarnedLog years;
  years.config.begin = log_time(10, "00:00");
  years.read("12/31/99  23:50  Session Started\n" + received("ALPHA", "1") +
             "01/01/00  00:10  Session Complete\n" + "03/01/05  10:00  Session Started\n" +
             "03/01/05  10:00  Session Complete\n");
  EXPECT_EQ(years.diagnostics.count(WarningKind::YearBefore1970), 2u);
  EXPECT_EQ(years.diagnostics.count(WarningKind::NegativeConnectTime), 1u);
  EXPECT_EQ(years.diagnostics.text(),
            "tavrin: hub.log:3: warning: year 00 of 01/01/00 is read as 1970 (two-digit years run "
            "from 70 to 99) (and 1 more such date)\n"
            "tavrin: hub.log:3: warning: session completed 15778060 minutes before it started; "
            "the negative time is added to the connect time\n");

  WarnedLog clean;
  clean.read(k_standard_session + k_standard_session);
  EXPECT_EQ(clean.diagnostics.text(), "");
}

TEST(NodeNameFromLine, Table) {
  const std::string before(27, '.');
  struct Case {
    std::string piece;
    std::string name;
  };
  const Case cases[] = {
      {before + "ALPHA   rest\n", "ALPHA"},
      {before + "ABCDEFGHIJ\n", "ABCDEFGH"},
      {before + "AB-CDEF\n", "AB"},
      {before + " ALPHA\n", ""},
      {before + "Node1\n", "Node1"},
      {before + "AB\x80"
                "CD",
       "AB"},
      {before + "AB\xE9"
                "CD",
       "AB"},
      {before + "AB\0CD"s, "AB"},
      {before + "\0ABC"s, ""},
      {before + "A.B", "A"},
      {before + "XYZ", "XYZ"},  // the piece ends sooner
      {before, ""},
      {before.substr(0, 10), ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(node_name_from_line(c.piece), c.name) << c.piece;
}

// A field that holds more than its name: what is written there, and what
// the log reader warns of, by the word at once and byte by byte alike.
TEST(NodeNameFromLine, FieldsThatHoldMoreThanTheName) {
  const std::string before(27, '.');
  struct Case {
    std::string field;
    bool cut;
    std::string written;
  };
  const Case cases[] = {
      {"ALPHA    Packet", false, "ALPHA"},
      {"EPSILON1 Packet", false, "EPSILON1"},
      {"EPSILON1\n", false, "EPSILON1"},
      {"EPSILON1", false, "EPSILON1"},  // the piece ends with the name
      {"ALPHA\tPacket", false, "ALPHA"},
      {" ALPHA", false, ""},
      {"O'BRIEN  Packet", true, "O'BRIEN"},
      {"RIVER-SD Packet", true, "RIVER-SD"},
      {"NORTHWOODS Packet", true, "NORTHWOODS"},
      {"(ALPHA) Packet", true, "(ALPHA)"},
      {"AB\xE9"
       "CD x",
       true,
       "AB\xE9"
       "CD"},
      {"RIV-X\n", true, "RIV-X"},  // a piece too short for the word at once
      {"", false, ""},
  };
  for (const Case& c : cases) {
    const std::string piece = before + c.field;
    EXPECT_EQ(name_cut_short(piece, node_name_from_line(piece).size()), c.cut) << c.field;
    EXPECT_EQ(name_field_written(piece), c.written) << c.field;
  }
  // Read from a log: counted as the name, warned of once for both lines,
  // at the first.
  Log log;
  log.diagnostics.begin_file("hub.log");
  log.read(before + "RIVER-SD Packet Received from : 5\n" + "Packet Received from : 5   AB-C\n");
  EXPECT_EQ(log.table[0].name, "RIVER");
  EXPECT_EQ(log.table[1].name, "AB");
  EXPECT_EQ(log.diagnostics.text(),
            "tavrin: hub.log:1: warning: the node name \"RIVER-SD\" is counted as \"RIVER\": a "
            "name is the "
            "letters and digits at column 27, at most 8 of them (include=RIVER or exclude=RIVER "
            "names it) (and 1 more such line)\n");
}

// The first and last of the upper-case letters, the lower-case letters and
// the digits belong to a name; the byte just outside each range ends it.
TEST(NodeNameFromLine, EdgesOfTheLetterAndDigitRanges) {
  const std::string before(27, '.');
  for (const char kept : {'A', 'Z', 'a', 'z', '0', '9'}) {
    const std::string name = {'Q', kept, 'Q'};
    EXPECT_EQ(node_name_from_line(before + name + " rest\n"), name) << kept;
    EXPECT_EQ(node_name_from_line(before + kept + "Q\n"), (std::string{kept, 'Q'})) << kept;
  }
  EXPECT_EQ(node_name_from_line(before + "AZaz09AZ rest\n"), "AZaz09AZ");
  for (const char stop : {'@', '[', '`', '{', '/', ':'}) {
    EXPECT_EQ(node_name_from_line(before + "Q" + stop + "Q\n"), "Q") << stop;
    EXPECT_EQ(node_name_from_line(before + stop + "QQ\n"), "") << stop;
  }
}

// Every byte value, at every place of the eight-byte field, in pieces that
// hold the whole field (ending with it, or going on) and in one that ends
// inside it.
TEST(NodeNameFromLine, EveryByteAtEveryPlace) {
  const std::string before(27, '.');
  for (int value = 0; value < 256; ++value) {
    const char c = static_cast<char>(value);
    for (std::size_t place = 0; place < 8; ++place) {
      std::string field(8, 'Q');
      field[place] = c;
      const std::size_t kept = is_letter_or_digit(c) ? 8 : place;
      for (const std::string& piece : {before + field, before + field + " rest\n"}) {
        EXPECT_EQ(node_name_from_line(piece), field.substr(0, kept)) << value << " at " << place;
      }
      const std::string cut = before + field.substr(0, place + 1);
      EXPECT_EQ(node_name_from_line(cut), field.substr(0, std::min(kept, place + 1)))
          << value << " at " << place;
    }
  }
}

TEST(PacketAmount, Table) {
  struct Case {
    std::string piece;
    double (*amount_of)(std::string_view);
    double amount;
  };
  const Case cases[] = {
      {"x : 250 bytes", received_amount, 250},
      {"x : 12.5", received_amount, 12.5},
      {"x : .5", received_amount, 0.5},
      {"x : 1.2.3", received_amount, 1.2},
      {"x : 1..5", received_amount, 1},
      {"x : .", received_amount, 0},
      {"x : . 5", received_amount, 0},
      {"x : ", received_amount, 0},
      {"no marker 250", received_amount, 0},
      {"x :250", received_amount, 0},
      {"x : 1,234", received_amount, 1},
      {"x : 007", received_amount, 7},
      {"99 : 5", received_amount, 5},
      {"x : size 77", received_amount, 77},
      {"a : 5 : 7", received_amount, 5},
      {"x : 12\x80"
       "34",
       received_amount, 12},
      {"x : \x80"
       "5",
       received_amount, 5},
      {"x : 1\0"
       "2"s,
       received_amount, 1},
      // Lines long enough for the search to start past the stamp's colon
      // where nothing before it can be a marker.
      {"01/01/90  00:17  RX #00001 RIVER051 Packet Received from     : 86268", received_amount,
       86268},
      {"01/01/90    : 5  RX #00001 RIVER051 Packet Received from     : 86268", received_amount, 5},
      {"01/01 : 3 00:17  RX #00001 RIVER051 Packet Received from     : 86268", received_amount, 3},
      {"01:01/90  00:17  RX #00001 RIVER051 Packet Received from     : 42", received_amount, 42},
      {"01/01/90  00 : 7 RX #00001 RIVER051 Packet Received from     : 42", received_amount, 7},
      {"Created (1234 bytes)", created_amount, 1234},
      {"Sent (56.25 bytes)", sent_amount, 56.25},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.amount_of(c.piece), c.amount) << c.piece;
  }
}

// Among them numbers of twenty digits and a point, too many for one 64-bit
// integer (2^64 and 2^64 + 384 in all).
TEST(PacketAmount, LongNumbersConvertLikeStrtod) {
  const char* numbers[] = {
      "123456789012345678901234567890", "9999999999999999999",
      "18446744073709551617",           "0.1234567890123456789012345678901",
      "12345678901234567890.5",         "3.14159265358979323846264338327950288",
      "18446744073709551.616",          "18446744073709552.000",
  };
  for (const char* number : numbers) {
    EXPECT_EQ(received_amount("x : "s + number + " bytes"), std::strtod(number, nullptr)) << number;
  }
}

// Every system reads the same double from a log: the nearest one, ties to
// even, whether the amount is short enough for exact arithmetic or not.
TEST(PacketAmount, NearestDouble) {
  struct Case {
    const char* number;
    double value;
  };
  const Case cases[] = {
      {"0.1", 0x1.999999999999ap-4},
      {"0.3", 0x1.3333333333333p-2},
      {"2.675", 0x1.5666666666666p+1},
      {"123456.789", 0x1.e240c9fbe76c9p+16},
      {".000000000000000000001", 0x1.2e3b40a0e9b4fp-70},
      {"4503599627370495.5", 0x1.fffffffffffffp+51},
      // Halfway between two doubles, and the least bit beyond it.
      {"9007199254740993", 0x1p+53},
      {"9007199254740992.5", 0x1p+53},
      {"9007199254740993.5", 0x1.0000000000001p+53},
      {"9007199254740993.0000000000001", 0x1.0000000000001p+53},
      {"1.00000000000000011102230246251565404236316680908203125", 0x1p+0},
      {"1.00000000000000011102230246251565404236316680908203126", 0x1.0000000000001p+0},
      {"99999999999999999999.99999999999999999999", 0x1.5af1d78b58c4p+66},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(received_amount("x : "s + c.number + " bytes"), c.value) << c.number;
  }
}

// Numbers beyond a double's range cannot stand in a piece of 80 characters,
// but the conversion still gives the nearest value for them.
TEST(PacketAmount, BeyondTheRangeOfADouble) {
  EXPECT_EQ(received_amount("x : " + std::string(400, '9')), HUGE_VAL);
  EXPECT_EQ(received_amount("x : 0." + std::string(400, '0') + "1"), 0.0);
  EXPECT_EQ(received_amount("x : 000." + std::string(400, '0') + "1"), 0.0);
}

// Amounts of every length up to 12 digits, ended by every kind of byte and
// followed by enough text for the eight-at-a-time conversion, or by none.
TEST(PacketAmount, EveryLengthAndEnding) {
  const std::string endings[] = {"",
                                 " bytes)",
                                 ")",
                                 ":",
                                 "/",
                                 "\x80xxxxxxxx",
                                 "\xB5yyyyyyyy",
                                 "\x3Azzzzzzzzz",
                                 ",123 bytes",
                                 ".",
                                 ".5 more text",
                                 "\0"
                                 "9999999"s};
  std::string digits;
  for (int length = 1; length <= 12; ++length) {
    digits += static_cast<char>('0' + (length * 7) % 10);
    for (const std::string& ending : endings) {
      const std::string piece = "01/01/92  10:00  Packet Successfully Sent (" + digits + ending;
      std::string number = digits;
      if (ending.size() >= 2 && ending[0] == '.' && ending[1] >= '0' && ending[1] <= '9') {
        number += ending.substr(0, 2);
      }
      EXPECT_EQ(sent_amount(piece), std::strtod(number.c_str(), nullptr))
          << digits << " then " << ending;
    }
  }
}

// The amount as the rule reads it, a byte at a time: from the first digit
// or point after the marker, the digits, then a point and the digits after
// it where there are some.
double amount_by_rule(const std::string& after_marker) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0;
  while (i < after_marker.size() && !digit(after_marker[i]) && after_marker[i] != '.') ++i;
  std::string number;
  while (i < after_marker.size() && digit(after_marker[i])) number += after_marker[i++];
  if (i + 1 < after_marker.size() && after_marker[i] == '.' && digit(after_marker[i + 1])) {
    number += after_marker[i++];
    while (i < after_marker.size() && digit(after_marker[i])) number += after_marker[i++];
  }
  return number.empty() ? 0.0 : std::strtod(number.c_str(), nullptr);
}

// The digits of an amount are tested and converted eight at a time: every
// place of amounts of 1 to 12 digits holding a byte that is no digit (those
// just before '0' and past '9', a point, a blank, bytes with the high bit
// set, a zero byte), with text after the amount or with the amount at the
// piece's end, short pieces among them; each reads as the rule does.
TEST(PacketAmount, EveryPlaceOfTheDigitsHoldingANonDigit) {
  const std::string others = "/:. (a\x80\xB9\xFF"s + '\0';
  const std::string all = "908172635412";
  for (std::size_t length = 1; length <= all.size(); ++length) {
    const std::string digits = all.substr(0, length);
    for (std::size_t place = 0; place < length; ++place) {
      for (const char other : others) {
        std::string number = digits;
        number[place] = other;
        for (const std::string& after : {""s, " bytes)"s, "5"s}) {
          const std::string text = number + after;
          const double expected = amount_by_rule(text);
          ASSERT_EQ(received_amount("x : " + text), expected) << text;
          ASSERT_EQ(sent_amount("01/01/92  10:00  Packet Successfully Sent (" + text), expected)
              << text;
          ASSERT_EQ(created_amount("Created (" + text), expected) << text;
        }
      }
    }
  }
  // The whole amount's digits, with nothing after them, in pieces of 8
  // bytes and fewer.
  EXPECT_EQ(received_amount(" : 12345"), 12345);
  EXPECT_EQ(received_amount(" : 1234"), 1234);
  EXPECT_EQ(received_amount("x : 1.5"), 1.5);
  EXPECT_EQ(received_amount(" : 1"), 1);
}

// A packet-received line laid out as the relay software writes it has its
// marker taken at column 60 without a search, where nothing before can be
// one: that must give the first marker's amount, as a search from the
// line's start does, with a colon, a blank or a marker in every column,
// and with the line cut short anywhere.
TEST(PacketAmount, ReceivedLinesInTheirLayoutReadAsSearched) {
  const std::string line = "01/01/90  00:17  RX #00001 RIVER051 Packet Received from     : 86268";
  auto searched = [](std::string_view piece) {
    return line_fields_detail::amount_after(piece, line_fields_detail::k_received_marker);
  };
  ASSERT_EQ(line_fields_detail::received_marker_in_place(line), 60u);
  EXPECT_EQ(received_amount(line), 86268);
  int in_place = 0;
  for (std::size_t column = 0; column < line.size(); ++column) {
    for (const std::string& put : {":"s, " "s, " : "s, " : 5"s, " :"s, ": 5"s, "7"s, ";"s}) {
      for (const std::string& end : {""s, "\n"s, " bytes\n"s}) {
        std::string piece = line + end;
        piece.replace(column, std::min(put.size(), piece.size() - column), put);
        in_place += line_fields_detail::received_marker_in_place(piece) != 0;
        ASSERT_EQ(received_amount(piece), searched(piece)) << piece;
      }
    }
    const std::string cut = line.substr(0, column);
    ASSERT_EQ(received_amount(cut), searched(cut)) << cut;
  }
  EXPECT_GT(in_place, 0);
}

// A packet-created or packet-sent line's amount, read after its keyword,
// is the one the search for its marker finds, however the line is laid
// out: the keyword anywhere from column 0 to past 48, and a '(', a marker or
// a digit put at every column before, in or after it.
TEST(PacketAmount, CreatedAndSentLinesReadAfterTheirKeyword) {
  using line_fields_detail::amount_after;
  for (const bool sent : {false, true}) {
    const std::string keyword = sent ? "Packet Successfully Sent" : "Packet Successfully Created";
    const line_fields_detail::AmountMarker& marker =
        sent ? line_fields_detail::k_sent_marker : line_fields_detail::k_created_marker;
    const std::string head = "01/01/90  00:02  TX BETA7.QWK " + std::string(40, ' ');
    int fast = 0;
    for (const std::size_t column_of_keyword : {0, 8, 17, 20, 21, 24, 30, 36, 44, 48, 49, 53}) {
      const std::string line = head.substr(0, column_of_keyword) + keyword + " (54994 bytes)";
      const std::size_t at = line.find(keyword);
      ASSERT_EQ(created_or_sent_amount(line, sent, at), 54994) << line;
      fast += at + keyword.size() >= 48 && at <= 48;
      for (std::size_t column = 0; column < line.size(); ++column) {
        for (const std::string& put : {"("s, "ted (7"s, "ent (8"s, " (9"s, "5"s, "."s, ")"s}) {
          std::string piece = line;
          piece.replace(column, std::min(put.size(), piece.size() - column), put);
          const std::size_t keyword_at = piece.find(keyword);
          if (keyword_at == std::string::npos) continue;
          ASSERT_EQ(created_or_sent_amount(piece, sent, keyword_at), amount_after(piece, marker))
              << piece;
        }
        const std::string cut = line.substr(0, column);
        const std::size_t keyword_at = cut.find(keyword);
        if (keyword_at != std::string::npos) {
          ASSERT_EQ(created_or_sent_amount(cut, sent, keyword_at), amount_after(cut, marker))
              << cut;
        }
      }
    }
    EXPECT_GT(fast, 3);
  }
}

// A log of a few hundred lines, and what reading it must give.
struct VariedLog {
  std::string text;
  std::vector<std::string> order;  // nodes in order of first acceptance
  std::map<std::string, Tally> nodes;
  RunTotals totals;
  std::size_t node_count = 0;
};

VariedLog varied_log() {
  VariedLog log;
  unsigned seed = 12345;
  auto pick = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  auto emit = [&](std::string line) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    log.text += line + (pick(3) == 0 ? "\r\n" : "\n");
  };
  auto amount = [&](double& value) {
    const unsigned n = pick(100000);
    value = n;
    switch (pick(4)) {
      case 0:
        return std::to_string(n);
      case 1:
        value += 0.5;
        return std::to_string(n) + ".5";
      case 2:
        return std::to_string(n) + ",999";
      default:
        value += 0.25;
        return std::to_string(n) + ".25";
    }
  };
  auto noise = [&] {
    switch (pick(8)) {
      case 0:
        emit(stamp(15, 0) + "  Regional Hub Export Run started");
        break;
      case 1:
        emit(stamp(15, 0) + " " + std::string(100 + pick(80), '-'));
        break;
      case 2:
        emit("   ****************************");
        break;
      case 3:
        emit("17 messages received in conf 5");
        break;
      case 4:
        emit("");
        break;
      case 5:
        emit("a carriage\r return inside");
        break;
      case 6:
        emit(stamp(15, 0) + "  Packet Prepared (1234)");
        break;
      default:
        emit(stamp(15, 0) + "  Packet Received : 55");
        break;
    }
  };
  const char* names[] = {"ALPHA", "BETA42", "GAMMA", "D3", "EPSILON1", "Zeta", "OMEGA"};
  std::string current;  // node of the last accepted packet line

  for (int day = 1; day <= 28; ++day) {
    int minute = 8 * 60 + static_cast<int>(pick(60));
    for (unsigned s = 0, count = 1 + pick(3); s < count; ++s) {
      const bool in_range = day >= 5 && day <= 25;
      bool skipping = !in_range;
      const int duration = 1 + static_cast<int>(pick(90));
      emit(stamp(day, minute) + "  Session Started");
      if (!skipping) ++log.totals.sessions;
      const unsigned packets = current.empty() ? 1 : pick(4);
      for (unsigned p = 0; p < packets; ++p) {
        const std::string name = names[current.empty() ? 0 : pick(7)];
        double value = 0;
        emit(received(name, amount(value)));
        if (!skipping && name == "OMEGA") {
          --log.totals.sessions;
          skipping = true;
        } else if (!skipping) {
          if (!log.nodes.contains(name)) log.order.push_back(name);
          current = name;
          ++log.nodes[name].times_on;
          log.nodes[name].received += value;
          log.totals.bytes_received += value;
        }
        if (pick(2) == 0) {
          emit(created(amount(value)));
          if (!skipping) {
            log.nodes[current].created += value;
            log.totals.bytes_created += value;
          }
        }
        if (pick(2) == 0) {
          emit(sent(amount(value)));
          if (!skipping) {
            log.nodes[current].sent += value;
            log.totals.bytes_sent += value;
          }
        }
        if (skipping && pick(3) == 0) emit("garbage  Session Started");
        if (pick(2) == 0) noise();
      }
      emit(stamp(day, minute + duration) + "  Session Complete");
      if (!skipping) {
        log.nodes[current].connect_seconds += duration * 60;
        log.totals.connect_seconds += duration * 60;
      }
      minute += duration + static_cast<int>(pick(30));
      noise();
      if (!current.empty() && pick(3) == 0) {
        // Packet lines between sessions count. A packet-received line behind
        // 80 characters of another line is that line's second piece: a
        // piece cut one character off would give another name.
        double value = 0;
        if (pick(2) == 0) {
          log.text += std::string(79, '=') + "\r-";
          emit(received(current, amount(value)));
          ++log.nodes[current].times_on;
          log.nodes[current].received += value;
          log.totals.bytes_received += value;
        } else {
          emit(sent(amount(value)));
          log.nodes[current].sent += value;
          log.totals.bytes_sent += value;
        }
      }
    }
  }
  // Nothing after the end-of-file byte is read; this would be an error.
  log.text += "\x1A" + complete("23:00");
  log.node_count = log.order.size();
  return log;
}

std::string describe(std::string_view name, const Tally& t) {
  char text[200];
  std::snprintf(text, sizeof text, "%s: times %llu connect %d received %a sent %a created %a\n",
                std::string(name).c_str(), static_cast<unsigned long long>(t.times_on),
                t.connect_seconds, t.received, t.sent, t.created);
  return text;
}

std::string describe_totals(const RunTotals& t, std::size_t node_count) {
  char text[200];
  std::snprintf(text, sizeof text,
                "sessions %u nodes %zu connect %d received %a sent %a created %a\n",
                static_cast<unsigned>(t.sessions), node_count, t.connect_seconds, t.bytes_received,
                t.bytes_sent, t.bytes_created);
  return text;
}

// Every slot that holds a name or a number, and the totals.
std::string describe(const Log& log) {
  std::string text;
  for (std::size_t i = 0; i < k_node_slots; ++i) {
    const Tally t = log.slot(i);
    if (log.table[i].empty() && t == Tally{}) continue;
    text += describe(log.table[i].empty() ? "(empty)" : log.table[i].name, t);
  }
  return text + describe_totals(log.totals, log.table.size());
}

TEST(ReadLog, BlockSizeAndShortReadsDoNotChangeAnyTally) {
  const VariedLog varied = varied_log();
  std::string expected;
  for (const std::string& name : varied.order) expected += describe(name, varied.nodes.at(name));
  expected += describe_totals(varied.totals, varied.node_count);

  auto configure = [](Log& log) {
    log.config.begin = log_time(5, "00:00");
    log.config.end = log_time(25, "23:59");
    exclude(log.config, "OMEGA");
  };
  Log reference;
  configure(reference);
  reference.read(varied.text);
  ASSERT_GT(std::count(varied.text.begin(), varied.text.end(), '\n'), 300);
  ASSERT_GE(varied.order.size(), 5u);
  EXPECT_EQ(describe(reference), expected);

  for (std::size_t block : {1, 2, 3, 5, 16, 79, 80, 81, 100, 4096}) {
    Log log;
    configure(log);
    log.read(varied.text, block);
    EXPECT_EQ(describe(log), describe(reference)) << "block " << block;
  }
  // A log on a pipe arrives in short reads of uneven sizes.
  for (const std::size_t block : {k_default_block_size, std::size_t{81}}) {
    for (const std::vector<std::size_t>& pattern : uneven_patterns()) {
      Log log;
      configure(log);
      UnevenSource source(varied.text, pattern);
      read_log(source, log.config, log.table, log.totals, log.state, log.diagnostics,
               LogReading{.block_size = block});
      EXPECT_EQ(describe(log), describe(reference))
          << "block " << block << ", reads of " << testing::PrintToString(pattern);
    }
  }
}

// --- Several threads ---

// What comes around a reading: the log read before it in the run, by one
// thread, and an allocation of the reading thread that fails.
struct Around {
  std::string_view before = {};
  std::optional<std::size_t> failing_allocation = {};  // counted from the reading's start
  bool* failed = nullptr;  // set to whether that allocation came, and failed
};

// Everything a reading leaves behind: the slots and totals, the reader's
// state, the warnings and how the reading ended, with what the error says.
std::string outcome(const RunConfig& config, ByteSource& source, const LogReading& reading,
                    const Around& around = {}) {
  Log log;
  log.config = config;
  Diagnostics& diagnostics = log.diagnostics;
  diagnostics.begin_file("hub.cfg");
  // Names met in counted sessions, in skipped ones and in none.
  ListedNames listed;
  for (const char* name : {"ALPHA", "OMEGA", "N7", "NOBODY"}) listed.add("hub.cfg", 1, false, name);
  if (!around.before.empty()) {
    diagnostics.begin_file("before.log");
    MemorySource earlier(around.before);
    read_log(earlier, log.config, log.table, log.totals, log.state, diagnostics, {}, nullptr,
             &listed);
  }
  diagnostics.begin_file("hub.log");
  std::string ended = "read to the end";
  if (around.failing_allocation) fail_allocation(*around.failing_allocation);
  try {
    read_log(source, log.config, log.table, log.totals, log.state, diagnostics, reading, nullptr,
             &listed);
  } catch (const FatalError& e) {
    ended = "fatal error " + std::to_string(static_cast<int>(e.code())) + " at line " +
            std::to_string(e.line_number()) + ": " + e.what_happened();
  } catch (const ReadFailure& e) {
    ended = std::string("read failure: ") + e.what();
  } catch (const std::bad_alloc&) {
    ended = "out of memory";
  }
  if (around.failing_allocation) *around.failed = allocation_failed();
  char state[200];
  std::snprintf(state, sizeof state,
                "open %d, current %d, start %d at line %lld, ended in skip %d, events %llu, first "
                "session line %lld: ",
                log.state.session_open, log.state.current_node, log.state.session_start,
                static_cast<long long>(log.state.session_start_line),
                static_cast<int>(log.state.ended_in_skip),
                static_cast<unsigned long long>(log.state.events_in_log),
                static_cast<long long>(log.state.first_session_line_number));
  // The log's stamps, for the next log of the run: only of a log read to
  // its end (an error ends the run).
  const SessionState::LogStamps& stamps = log.state.log_stamps;
  char stamp_state[120] = "";
  if (ended == "read to the end")
    std::snprintf(stamp_state, sizeof stamp_state,
                  "; stamps: first line %lld, read %d, first %d, last read %d, last %d",
                  static_cast<long long>(stamps.first_line), stamps.first_read, stamps.first,
                  stamps.last_read, stamps.last);
  note_listed_names_unmet(diagnostics, listed);
  return describe(log) + state + log.state.first_session_line + stamp_state + "\n" +
         diagnostics.text() + ended;
}

LogReading with_threads(std::size_t threads) {
  LogReading reading;
  reading.threads = threads;
  reading.threads_from = 0;
  return reading;
}

// Range sizes that cut a text of `size` bytes at every byte (1), in small
// ways around a piece's length, and in a few big ones.
std::vector<std::size_t> range_sizes(std::size_t size, bool many) {
  std::vector<std::size_t> sizes = {1, 2, 5, 80};
  if (many) sizes.insert(sizes.end(), {3, 7, 13, 40, 79, 81});
  for (std::size_t r = 82; r <= size + 1; r += 1 + size / (many ? 4 : 2)) sizes.push_back(r);
  return sizes;
}

// Read with 2 and 3 threads, cut into ranges of every size and as a pipe
// in blocks, `text` leaves what one thread leaves; after `before`, where
// given, read by one thread.
void expect_every_cut_alike(std::string_view text, const RunConfig& config, const std::string& name,
                            std::string_view before = {}) {
  MemorySource whole(text);
  const std::string expected = outcome(config, whole, with_threads(1), {.before = before});
  for (std::size_t threads : {2, 3}) {
    LogReading reading = with_threads(threads);
    for (std::size_t range : range_sizes(text.size(), threads == 2)) {
      reading.range_size = range;
      MemorySource file(text);
      ASSERT_EQ(outcome(config, file, reading, {.before = before}), expected)
          << name << ", " << threads << " threads, range " << range;
    }
    for (std::size_t block : {80, 81, 1000}) {
      const std::size_t chunk = block == 81 ? 1 : static_cast<std::size_t>(-1);
      reading.stream_block = block;
      // With blocks of 81 bytes, the first 500 bytes are read alone and the
      // threads start after them.
      reading.threads_from = block == 81 ? 500 : 0;
      UnevenSource pipe(text, {chunk});  // a pipe: front to back only
      ASSERT_EQ(outcome(config, pipe, reading, {.before = before}), expected)
          << name << ", " << threads << " threads, pipe block " << block << ", chunk " << chunk;
    }
  }
}

RunConfig varied_config() {
  Log log;
  log.config.begin = log_time(5, "00:00");
  log.config.end = log_time(25, "23:59");
  exclude(log.config, "OMEGA");
  return log.config;
}

TEST(ReadLogWithThreads, GeneratedLogReadsAlikeCutAnyWay) {
  const VariedLog varied = varied_log();
  expect_every_cut_alike(varied.text, varied_config(), "varied log");
  expect_every_cut_alike(varied.text, RunConfig{}, "varied log, no restriction");
}

// Names cut short are counted, and the first named, alike however the
// log is cut: in counted sessions, in skipped ones and between sessions,
// at a batch's start and in its summary.
TEST(ReadLogWithThreads, NamesCutShortReadAlikeCutAnyWay) {
  const VariedLog varied = varied_log();
  std::string text;
  std::size_t lines = 0;
  for (std::size_t at = 0, next; at < varied.text.size(); at = next) {
    next = varied.text.find('\n', at);
    next = next == std::string::npos ? varied.text.size() : next + 1;
    text.append(varied.text, at, next - at);
    if (++lines % 37 == 0) text += received(lines % 74 == 0 ? "RIVER-SD" : "NORTHWOODS", "10");
  }
  expect_every_cut_alike(text, varied_config(), "varied log with names cut short");
  expect_every_cut_alike(text, RunConfig{}, "varied log with names cut short, no restriction");
  // The warning is there to be compared.
  MemorySource file(text);
  const std::string once = outcome(varied_config(), file, with_threads(1));
  EXPECT_NE(once.find("is counted as \"NORTHWOO\""), std::string::npos) << once;
}

// A log the batch summaries take whole: whole amounts, no warning but the
// names cut short, which come in counted sessions, in sessions filtered
// out (OMEGA) and between sessions.
TEST(ReadLogWithThreads, NamesCutShortInSummariesReadAlike) {
  std::string text;
  const char* names[] = {"ALPHA", "RIVER-SD", "O'BRIEN", "OMEGA", "NORTHWOODS"};
  for (int i = 0; i < 3000; ++i) {
    const int minute = 8 * 60 + i % 600;
    text += stamp(10 + i / 600, minute) + "  Session Started\n";
    text += received(names[i % 5], std::to_string(100 + i));
    if (i % 5 == 3) text += received("O'BRIEN", "3");  // in the skip OMEGA begins
    text += stamp(10 + i / 600, minute) + "  TX X.QWK Packet Successfully Created (7 bytes)\n";
    text += complete("23:59", 10 + i / 600);
    if (i % 7 == 0) text += received("N-7", "1");
  }
  RunConfig config;
  exclude(config, "OMEGA");
  MemorySource file(text);
  const std::string once = outcome(config, file, with_threads(1));
  EXPECT_NE(once.find("hub.log:5: warning: the node name \"N-7\" is counted as \"N\""),
            std::string::npos)
      << once;
  EXPECT_NE(once.find("(and 2828 more such lines)"), std::string::npos) << once;
  expect_every_cut_alike(text, config, "summed log with names cut short");
}

// The errors that one thread meets first, with their line numbers, and
// nothing raised from inside a skipped session, whichever thread saw it.
TEST(ReadLogWithThreads, TheFirstErrorWins) {
  RunConfig ranged;
  ranged.begin = log_time(10, "00:00");
  const std::string long_line = std::string(150, '-') + "\n";
  std::string many_nodes;
  std::string many_sessions;  // of a node each
  for (int i = 0; i < 201; ++i) {
    many_nodes += received("N" + std::to_string(i), "1");
    many_sessions += started("11:00") + received("N" + std::to_string(i), "1") + complete("11:01");
  }
  const std::string texts[] = {
      long_line + k_standard_session + long_line + started("11:00") + long_line + started("11:05"),
      k_standard_session + long_line + complete("12:00") + started("13:00"),
      started("23:00", 9) + "garbage  Session Started\n" + long_line +
          "xx/xx/xx  xx:xx  Session Complete\n" + k_standard_session +
          "01/xx/92  10:00  Session Complete\n",
      k_standard_session + many_nodes + complete("10:00"),
      // The 201st node in a batch that is summed.
      k_standard_session + many_sessions,
      k_standard_session + "\x1A" + complete("10:00"),
      long_line + started("10:00") + std::string(500, 'x') + "\x1A" + started("10:05"),
      // Cut off inside a counted line, inside a skipped one, and after a
      // long line's first piece.
      k_standard_session + started("11:00") + received("N7", "12"),
      started("09:00", 9) + received("OMEGA", "5") + long_line + received("N7", "3"),
      k_standard_session + started("11:00") + std::string(100, 'y') + " Packet Received from : 9",
  };
  for (const std::string& text : texts) {
    expect_every_cut_alike(text, ranged, text.substr(0, 60));
  }
}

// Where a summed batch is taken, or its sums are refused, at the edges of
// what they can say: every cut gives what one thread gives.
TEST(ReadLogWithThreads, SummedBatchesAtTheirLimits) {
  RunConfig ranged;
  ranged.begin = log_time(10, "00:00");
  // Two amounts make a total of 2^53 - 2; four of 1 then make 2^53 one by
  // one (2^53 + 1 rounds to 2^53), 2^53 + 2 added at once.
  const auto past_2_53 = [](std::string (*line)(std::string_view)) {
    const std::string half = line("4503599627370495");
    const std::string one = line("1");
    return started("10:00") + received("ALPHA", "5") + half + half + complete("10:10") +
           started("10:20") + received("N7", "5") + one + one + one + one + complete("10:30") +
           k_standard_session;
  };
  struct Case {
    const char* what;
    std::string before;  // the log read before, by one thread
    std::string text;
  };
  const Case cases[] = {
      {"created totals past 2^53", "", past_2_53(created)},
      {"sent totals past 2^53", "", past_2_53(sent)},
      {"a name met only in a session out of the range", "",
       k_standard_session + started("09:00", 9) + received("N7", "3") + complete("09:10", 9) +
           k_standard_session},
      // Node sums of 2^52 - 1/2 and 1/2 make a whole total of 2^52; 2 added
      // to the first makes 2^52 + 2 (2^52 + 3/2 rounds to even), where a sum
      // added to the whole part of it would make 2^52 + 1.
      {"a node's sum from the log before that is not whole",
       started("09:00") + received("N7", "4503599627370495.5") + received("ALPHA", "0.5") +
           complete("09:10"),
       k_standard_session + started("10:20") + received("N7", "2") + complete("10:30") +
           k_standard_session},
      {"the log's first Session Started after a session from the log before",
       started("09:00") + received("ALPHA", "250"),
       created("100") + complete("09:12") + started("11:00") + received("N7", "5") +
           complete("11:10") + k_standard_session},
  };
  for (const Case& c : cases) expect_every_cut_alike(c.text, ranged, c.what, c.before);
}

// Memory that runs out for one allocation of the thread that starts a
// reading by several threads, wherever it comes, takes threads away, down
// to that one alone, and never the reading: the queue for all the threads
// among them, then made for that thread alone. Only the first, the room
// for the log's first session line made before the reading, which one
// thread needs as well, ends the reading.
TEST(ReadLogWithThreads, AnAllocationThatFailsOnlyTakesThreadsAway) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += k_standard_session;
  MemorySource whole(text);
  const std::string expected = outcome(RunConfig{}, whole, with_threads(1));
  for (const bool pipe : {false, true}) {
    auto failing = [&](std::size_t threads, std::size_t index, bool& failed) {
      LogReading reading = with_threads(threads);
      reading.range_size = 1000;
      reading.stream_block = 1000;
      MemorySource file(text);
      UnevenSource stream(text, {static_cast<std::size_t>(-1)});
      ByteSource& source = pipe ? static_cast<ByteSource&>(stream) : file;
      return outcome(RunConfig{}, source, reading,
                     {.failing_allocation = index, .failed = &failed});
    };
    // The allocations one thread makes: without any of them there is no
    // reading at all, at any thread count.
    bool failed = true;
    std::size_t one_pass = 0;
    for (; failed; ++one_pass) {
      const std::string got = failing(1, one_pass, failed);
      if (failed) {
        EXPECT_EQ(got.substr(got.rfind('\n') + 1), "out of memory") << one_pass;
      }
    }
    --one_pass;
    ASSERT_GT(one_pass, 0u);
    // Several threads make those first; any allocation after them that
    // fails leaves the log to the one pass.
    std::size_t index = 0;
    for (failed = true; failed; ++index) {
      const std::string got = failing(4, index, failed);
      if (!failed) break;
      if (index < one_pass) {
        EXPECT_EQ(got.substr(got.rfind('\n') + 1), "out of memory")
            << "allocation " << index << (pipe ? " of a pipe" : "");
      } else {
        ASSERT_EQ(got, expected) << "allocation " << index << (pipe ? " of a pipe" : "");
      }
    }
    EXPECT_GT(index, one_pass + 10) << (pipe ? "pipe" : "file");
  }
}

TEST(ReadLogWithThreads, AFailingReadComesWhereOneThreadMeetsIt) {
  const VariedLog varied = varied_log();
  const std::string error_early = k_standard_session + complete("11:00") + varied.text;
  const std::size_t mark = varied.text.find('\x1A');
  for (const std::string* text : {&varied.text, &error_early}) {
    for (std::size_t fail_at : {std::size_t{0}, std::size_t{3000}, mark - 100, mark + 1}) {
      FailingFile alone(*text, fail_at, false);
      const std::string expected = outcome(varied_config(), alone, with_threads(1));
      // The early error (line 6) wins over a failure after it.
      const bool fails = text == &varied.text ? fail_at < mark : fail_at == 0;
      EXPECT_EQ(expected.find("read failure") != std::string::npos, fails) << fail_at;
      for (std::size_t range : {1, 100, 4096}) {
        for (bool pipe : {false, true}) {
          LogReading reading = with_threads(3);
          reading.range_size = range;
          reading.stream_block = range + 80;
          FailingFile log(*text, fail_at, pipe);
          EXPECT_EQ(outcome(varied_config(), log, reading), expected)
              << "fail at " << fail_at << ", range " << range << (pipe ? ", pipe" : "");
        }
      }
    }
  }
}

// A line is counted in pieces of 80 characters, its line feed one of them
// (carriage returns are not): a line of exactly 80 characters counts as
// two, wherever it stands, and the error after it carries the higher line
// number. Read in blocks of every kind and by several threads alike.
TEST(ReadLog, LinesCountInPiecesOfEighty) {
  struct Case {
    std::vector<std::size_t> lengths;  // the characters of the lines before the error
    const char* ending;
    std::int64_t line;  // where the error is reported
  };
  const Case cases[] = {
      {{80}, "\n", 3},        {{1, 80}, "\n", 4},           {{5, 5, 5, 80, 5}, "\n", 7},
      {{1, 80, 80}, "\n", 6}, {{1, 79}, "\n", 3},           {{1, 81}, "\n", 4},
      {{1, 159}, "\n", 4},    {{1, 160}, "\n", 5},          {{1, 161}, "\n", 5},
      {{1, 80}, "\r\n", 4},   {{1, 79, 80, 79}, "\r\n", 6},
  };
  for (const Case& c : cases) {
    std::string text;
    for (const std::size_t length : c.lengths) text += std::string(length, '-') + c.ending;
    text += complete("10:00");
    const std::string name =
        testing::PrintToString(c.lengths) + (c.ending[0] == '\r' ? " cr lf" : "");
    for (const std::size_t block : k_some_block_sizes) {
      Log log;
      EXPECT_EQ(log.fatal(text, block), std::make_pair(3, c.line)) << name << ", block " << block;
    }
    for (const std::size_t range : {1, 7, 81, 100}) {
      LogReading reading = with_threads(3);
      reading.range_size = range;
      MemorySource file(text);
      const std::string ended = outcome(RunConfig{}, file, reading);
      EXPECT_NE(ended.find("fatal error 3 at line " + std::to_string(c.line) + ":"),
                std::string::npos)
          << name << ", range " << range << ":\n"
          << ended;
    }
  }
}

// A log cut short after it was opened (rotated by copying and truncating
// it) fails where the reading meets its new end, after every line before
// it, at every thread count: at its start, at a range's boundary (inside a
// line and after one), inside a range and in the last range, down to its
// last byte.
TEST(ReadLogWithThreads, AFileThatShrankFailsWhereItEnds) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += k_standard_session;  // 255 bytes a session
  const std::size_t range = 1000;
  const std::size_t line_end_at_boundary = text.find('\n', 2 * range - 60) + 1;
  for (const std::size_t held : {std::size_t{0}, range, 2 * range, line_end_at_boundary,
                                 std::size_t{2500}, text.size() - 30, text.size() - 1}) {
    const std::string_view bytes(text.data(), held);
    ResizedFile alone(bytes, text.size());
    const std::string expected = outcome(RunConfig{}, alone, with_threads(1));
    const std::string failure = "read failure: the file shrank while it was read: it held " +
                                std::to_string(text.size()) +
                                " bytes when opened and ended after " + std::to_string(held);
    EXPECT_NE(expected.find(failure), std::string::npos) << held << ":\n" << expected;
    // Every whole line before the end is counted, as in the file read whole.
    const std::size_t whole_lines = bytes.rfind('\n') + 1;
    MemorySource prefix(bytes.substr(0, held == 0 ? 0 : whole_lines));
    const std::string counted = outcome(RunConfig{}, prefix, with_threads(1));
    EXPECT_EQ(expected.substr(0, expected.find("open ")), counted.substr(0, counted.find("open ")))
        << held;
    LogReading reading = with_threads(3);
    reading.range_size = range;
    ResizedFile file(bytes, text.size());
    EXPECT_EQ(outcome(RunConfig{}, file, reading), expected) << "held " << held;
  }
}

// A log still being written when it is read is read to the end it has when
// the reading gets there, by every thread count, past the size it had when
// it was opened: at 0, in the middle of a line and at a range's end.
TEST(ReadLogWithThreads, AFileThatGrewIsReadToItsEnd) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += k_standard_session;
  MemorySource whole(text);
  const std::string expected = outcome(RunConfig{}, whole, with_threads(1));
  for (const std::size_t opened :
       {std::size_t{0}, std::size_t{10}, std::size_t{1000}, std::size_t{4321}}) {
    for (const std::size_t threads : {1, 3, 8}) {
      LogReading reading = with_threads(threads);
      reading.range_size = 1000;
      ResizedFile file(text, opened);
      EXPECT_EQ(outcome(RunConfig{}, file, reading), expected)
          << "opened at " << opened << ", " << threads << " threads";
    }
  }
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The logs of the end-to-end cases, each with its case's configuration
// (when that reads without an error) and with none.
TEST(ReadLogWithThreads, EndToEndLogsReadAlikeCutAnyWay) {
  namespace fs = std::filesystem;
  const fs::path cases(TAVRIN_E2E_CASES);
  std::size_t logs = 0;
  for (const fs::directory_entry& folder : fs::directory_iterator(cases)) {
    std::vector<fs::path> configs;
    std::vector<fs::path> texts;
    if (std::ifstream args(folder.path() / "args"); args) {
      for (std::string line; std::getline(args, line);) {
        if (line.size() > 2 && (line[0] == '/' || line[0] == '-') &&
            (line[1] == 'c' || line[1] == 'C')) {
          configs.push_back(folder.path() / line.substr(2));
        }
      }
    }
    if (configs.empty() && fs::is_regular_file(folder.path() / "TAVRIN.CFG")) {
      configs.push_back(folder.path() / "TAVRIN.CFG");
    }
    RunConfig own;
    try {
      for (const fs::path& path : configs) {
        const std::string text = read_file(path);
        MemorySource source(text);
        Diagnostics diagnostics;
        ListedNames listed;
        read_configuration(source, own, diagnostics, listed);
      }
    } catch (const std::exception&) {
      own = RunConfig{};
    }
    for (const fs::directory_entry& file : fs::directory_iterator(folder.path())) {
      if (file.path().extension() != ".log") continue;
      const std::string text = read_file(file.path());
      const std::string name =
          folder.path().filename().string() + "/" + file.path().filename().string();
      expect_every_cut_alike(text, own, name);
      if (!configs.empty())
        expect_every_cut_alike(text, RunConfig{}, name + " without configuration");
      ++logs;
    }
  }
  EXPECT_GE(logs, 50u);
}

}  // namespace
}  // namespace tavrin
