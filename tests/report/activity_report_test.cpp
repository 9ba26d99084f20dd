/*
 * Checks the plain text report byte by byte, along with the helpers that shorten a configuration
 * name and split a connect time. A test fills a Report with settings, nodes and totals, prints it
 * to a string and compares the whole text or single lines picked by number. Totals are not derived
 * from the nodes, so a test that needs them to agree sets both. The line numbers used here depend
 * on the header's length: a report without date lines has eleven lines before its first node, and
 * each node takes four.
 */
#include "report/activity_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "calendar/timestamp.h"
#include "report/small_run.h"

namespace tavrin {
namespace {

using namespace std::string_literals;

// The line end is part of the constant, so a comparison with an entry of lines() has to add "\n"
// to that entry first.
const std::string k_double_rule = std::string(75, '\xCD') + "\n";
const std::string k_single_rule = std::string(75, '\xC4') + "\n";

std::string blanks(std::size_t count) { return std::string(count, ' '); }

// Takes month/day/year and gives the first second of that day: adding 86399 still prints as the
// same date.
Timestamp date(const char* text) { return read_timestamp(text, k_date_stamp).value(); }

// A run that can print itself. Nothing is cached: text() and lines() print afresh, so a change
// made between two calls shows in the second.
struct Report : SmallRun {
  Report() = default;
  explicit Report(SmallRun run) : SmallRun(std::move(run)) {}

  std::string text() const {
    StringSink sink;
    print_report(sink, input());
    return sink.text();
  }

  // The report's lines without their line ends; lines()[1] is the first.
  std::vector<std::string> lines() const {
    const std::string all = text();
    std::vector<std::string> result{""};
    // Only text closed by a line end becomes an entry: "a\n\nb\n" gives "", "a", "", "b". The
    // leading "" makes the index equal the line number.
    for (std::size_t from = 0, end; (end = all.find('\n', from)) != std::string::npos;
         from = end + 1) {
      result.push_back(all.substr(from, end - from));
    }
    return result;
  }
};

// ALPHA has 650 of 950 bytes, so 68.4211% and 250 * 650 / 950 = $171.05. The sent column adds sent
// and created bytes, 40 + 10 = 50. Times drop their seconds one by one: 3725 s is 01:02 and 59 s
// is 00:00, while the hub's 3784 s is 01:03, so the printed times need not add up.
TEST(PrintReport, WorkedExample) {
  const Report r(SmallRun::two_nodes());

  const std::string expected =
      k_double_rule + "Config: TAVRIN.CFG             HUB Activity           14:05 on 04/02/92\n" +
      k_single_rule + "          Start Date: 03/01/92                End Date: NONE\n" +
      k_double_rule +
      "Node      Times on              Total Nodes           Time HH:MM\n"
      "Dollars   Bytes Received        Bytes Sent            Total Bytes\n"
      "          % of Total            % of Total            % of Total\n" +
      k_double_rule +
      "   HUB    15                    2                     01:03\n"
      "  TOTAL   900                   50                    950                   \n" +
      k_double_rule +
      "\n"
      "ALPHA     12                                          01:02\n"
      "$171.05   600                   50                    650                   \n"
      "          63.1579%              5.2632%               68.4211% \n"
      "\n"
      "BETA42    3                                           00:00\n"
      "$78.95    300                   0                     300                   \n"
      "          31.5789%              0.0000%               31.5789% \n"
      "\n";
  EXPECT_EQ(r.text(), expected);
}

// With dollars off the word Dollars gives way to ten blanks, which keeps the byte headings in
// their columns. The percentage heading stays although no node follows.
TEST(PrintReport, EmptyTableEndsAfterTheTotals) {
  Report r;
  const std::string expected =
      k_double_rule + "Config: NONE" + blanks(19) + "HUB Activity" + blanks(11) +
      "14:05 on 04/02/92\n" + k_double_rule +
      "Node      Times on              Total Nodes           Time HH:MM\n" + blanks(10) +
      "Bytes Received        Bytes Sent            Total Bytes\n"
      "          % of Total            % of Total            % of Total\n" +
      k_double_rule + "   HUB    0" + blanks(21) + "0" + blanks(21) + "00:00\n" + "  TOTAL   0" +
      blanks(21) + "0" + blanks(21) + "0" + blanks(21) + "\n" + k_double_rule + "\n";
  EXPECT_EQ(r.text(), expected);
}

// The part after the last \, / or : is cut to eight characters before the point and three after
// it. Leading blanks go before the cut: kept, the three in front of tavrin would push its last
// letter out of the eight.
TEST(DisplayName, Table) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"TAVRIN.CFG", "TAVRIN.CFG"},
      {"D:\\NET\\cfg\\hub.cfg", "HUB.CFG"},
      {"averylongname.cfg", "AVERYLON.CFG"},
      {"hub.config", "HUB.CON"},
      {"hubcfg", "HUBCFG"},
      {"   tavrin.cfg", "TAVRIN.CFG"},
      {"C:abc.cfg", "ABC.CFG"},
      {"/etc/tavrin/hub.cfg", "HUB.CFG"},
      {"cfg\\sub/hub.cfg", "HUB.CFG"},
      {"my.hub.cfg", "MY.HUB.CFG"},  // split at the last point
      {"hub-1_x.cfg", "HUB-1_X.CFG"},
      {"\xE9t\xE9.cfg", "\xE9T\xE9.CFG"},  // only a to z change
  };
  for (const Case& c : cases) EXPECT_EQ(display_name(c.path), c.name) << c.path;
}

// LocalTime is hour, minute, month, day and years since 1900, so 100 prints as it is and not as
// 00. The name fills 13 places before ten more blanks: AVERYLON.CFG gets one blank of padding, A
// gets twelve. If no configuration was read, the path is ignored.
TEST(PrintReport, TitleLine) {
  struct Case {
    bool config_read;
    const char* path;
    LocalTime now;
    std::string line;
  };
  const Case cases[] = {
      {false,
       "ignored.cfg",
       {14, 5, 4, 2, 92},
       "Config: NONE" + blanks(19) + "HUB Activity" + blanks(11) + "14:05 on 04/02/92"},
      {true,
       "d:\\x\\averylongname.cfg",
       {0, 0, 12, 31, 99},
       "Config: AVERYLON.CFG " + blanks(10) + "HUB Activity" + blanks(11) + "00:00 on 12/31/99"},
      {true,
       "a",
       {9, 7, 1, 5, 100},
       "Config: A" + blanks(12) + blanks(10) + "HUB Activity" + blanks(11) + "09:07 on 01/05/100"},
      {true,
       "hub.cfg",
       {23, 59, 4, 2, 124},
       "Config: HUB.CFG" + blanks(6) + blanks(10) + "HUB Activity" + blanks(11) +
           "23:59 on 04/02/124"},
  };
  for (const Case& c : cases) {
    Report r;
    r.config_read = c.config_read;
    r.config_path = c.path;
    r.now = c.now;
    EXPECT_EQ(r.lines()[2], c.line) << c.path;
  }
}

// A bound of 0 prints as NONE beside one that is set; two of 0 or two of -1 leave the date lines
// out. Dates add two lines, a single rule and the dates, which moves all later lines down by two.
TEST(PrintReport, DateLines) {
  const Timestamp begin = date("03/01/92");
  const Timestamp end = date("03/31/92") + 86399;
  struct Case {
    Timestamp begin;
    Timestamp end;
    const char* line;  // nullptr: no date lines
  };
  const Case cases[] = {
      {0, 0, nullptr},
      {-1, -1, nullptr},
      {begin, 0, "          Start Date: 03/01/92                End Date: NONE"},
      {0, end, "          Start Date: NONE                    End Date: 03/31/92"},
      {begin, end, "          Start Date: 03/01/92                End Date: 03/31/92"},
  };
  for (const Case& c : cases) {
    Report r;
    r.config.begin = c.begin;
    r.config.end = c.end;
    const std::vector<std::string> lines = r.lines();
    if (c.line == nullptr) {
      EXPECT_EQ(lines[3] + "\n", k_double_rule) << c.begin << " " << c.end;
      EXPECT_EQ(r.text().find('\xC4'), std::string::npos);
    } else {
      EXPECT_EQ(lines[3] + "\n", k_single_rule);
      EXPECT_EQ(lines[4], c.line);
      EXPECT_EQ(lines[5] + "\n", k_double_rule);
    }
  }
}

// Adds a node with the given bytes; returns the report's lines from the first node block on.
std::vector<std::string> node_block(Report& r, double received, double sent, double created) {
  NodeRecord& node = r.add("NODE");
  node.times_on = 1;
  node.bytes_received = received;
  node.bytes_sent = sent;
  node.bytes_created = created;
  r.totals.bytes_received += received;
  r.totals.bytes_sent += sent;
  r.totals.bytes_created += created;
  // Added in the same order as the report adds, or the grand total could differ from the printed
  // sum for amounts past 2^53.
  r.totals.grand_total = (r.totals.bytes_received + r.totals.bytes_sent) + r.totals.bytes_created;
  const std::vector<std::string> lines = r.lines();
  // Entry 0 is the placeholder and 1 to 11 are the header, so 12 is the first node's name line. If
  // the run already had a node, the block starts with that one and the new node follows at index
  // 4.
  return std::vector<std::string>(lines.begin() + 12, lines.end());
}

TEST(PrintReport, DollarsOff) {
  Report r;
  const std::vector<std::string> block = node_block(r, 600, 40, 10);
  EXPECT_EQ(r.lines()[5], blanks(10) + "Bytes Received        Bytes Sent            Total Bytes");
  EXPECT_EQ(block[1], blanks(10) + "600" + blanks(19) + "50" + blanks(20) + "650" + blanks(19));
}

// Past 2^53 a double no longer holds every whole number, and the order of
// the sums shows: (2^53 + 1) + 1 is 2^53, while 2^53 + (1 + 1) is 2^53 + 2.
// The totals add received and sent first, then created.
TEST(PrintReport, TotalsAddReceivedAndSentFirst) {
  const double two_to_53 = 9007199254740992.0;
  Report r;
  const std::vector<std::string> block = node_block(r, two_to_53, 1, 1);
  const std::string big = "9,007,199,254,740,992";
  // Received and sent give 2^53 again, and so does adding created, so the total equals the
  // received bytes. The middle column adds only 1 + 1 and shows 2.
  EXPECT_EQ(block[1], blanks(10) + big + " " + "2" + blanks(21) + big + " ");
  EXPECT_EQ(r.lines()[9], "  TOTAL   " + big + " " + "2" + blanks(21) + big + " ");
}

// Hours are not wrapped at a day or cut to two digits, and the 59 seconds are dropped. On a node's
// line the second column stays blank, since only the hub line has a node count.
TEST(PrintReport, ConnectTimes) {
  Report r;
  r.totals.connect_seconds = 123 * 3600 + 7 * 60 + 59;
  NodeRecord& node = r.add("NEG");
  node.connect_seconds = -3660;
  const std::vector<std::string> lines = r.lines();
  EXPECT_EQ(lines[8], "   HUB    0" + blanks(21) + "1" + blanks(21) + "123:07");
  EXPECT_EQ(lines[12], "NEG       0" + blanks(21) + blanks(22) + "-01:01");
}

TEST(FormatConnectTime, Table) {
  struct Case {
    std::int32_t seconds;
    const char* text;
  };
  // Minutes are cut toward zero and the sign is kept even when nothing else is left: -59 gives
  // -00:00. The last row is the lowest 32-bit value, whose magnitude does not fit the signed type;
  // 2147483648 s is 596523 hours and 14 minutes.
  const Case cases[] = {
      {0, "00:00"},
      {59, "00:00"},
      {60, "00:01"},
      {3599, "00:59"},
      {3600, "01:00"},
      {3725, "01:02"},
      {360000, "100:00"},
      {-60, "-00:01"},
      {-3660, "-01:01"},
      {-59, "-00:00"},
      {2147483647, "596523:14"},
      {-2147483647 - 1, "-596523:14"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_connect_time(c.seconds), c.text) << c.seconds;
}

// As a signed 32-bit number this value would be -1. Unsigned, 1193046 hours leave 1695 seconds,
// which is 28 minutes.
TEST(SplitConnectTime, ReadsTheFullUnsignedRange) {
  const HoursMinutes most = split_connect_time(4294967295u);
  EXPECT_EQ(most.hours, 1193046u);
  EXPECT_EQ(most.minutes, 28u);
  const HoursMinutes some = split_connect_time(7 * 3600 + 59 * 60 + 59);
  EXPECT_EQ(some.hours, 7u);
  EXPECT_EQ(some.minutes, 59u);
}

TEST(PrintReport, BlanksAfterAPercentageFollowTheUnroundedValue) {
  struct Case {
    double received;  // out of a grand total of 100
    std::string first;
  };
  // 9.99996 prints as 10.0000% but gets the 14 blanks of a value below 10, so its column is one
  // wider than that of a true 10, which gets 13. A full 100 gets 11, which makes its column one
  // narrower.
  const Case cases[] = {
      {0.0, "0.0000% " + blanks(14)},     {9.99996, "10.0000% " + blanks(14)},
      {10.0, "10.0000% " + blanks(13)},   {99.99996, "100.0000% " + blanks(13)},
      {100.0, "100.0000% " + blanks(11)},
  };
  for (const Case& c : cases) {
    Report r;
    NodeRecord& node = r.add("NODE");
    node.bytes_received = c.received;
    // With a grand total of 100 the byte count is itself the percentage.
    r.totals.grand_total = 100.0;
    char total[32];
    std::snprintf(total, sizeof total, "%.4f", c.received);
    EXPECT_EQ(r.lines()[14], blanks(10) + c.first + "0.0000% " + blanks(14) + total + "% ")
        << c.received;
  }
}

// A share is the node's bytes divided by the grand total, then multiplied
// by 100 or by the dollar amount; the other order rounds differently on
// these edges (23 * 100 / 640 is 3.59375 exactly, 23 / 640 * 100 just
// below it).
TEST(PrintReport, SharesDivideBeforeTheyScale) {
  struct Case {
    double part;  // node A's bytes received; node B has the rest of `total`
    double total;
    double dollars;  // 0: dollars off
    const char* money;  // A's bytes line up to its bytes: its dollar share or blanks
    const char* percent;  // A's share of the bytes received
  };
  // The true results lie halfway between two printed values: 794 of 1280 is 62.03125%, 203 of 400
  // of $250 is $126.875, and 222 of 432 of $99 is $50.875. So the tiny rounding error of the
  // division decides the last digit.
  const Case cases[] = {
      {23, 640, 0, "          23", "3.5937%"},
      {794, 1280, 0, "          794", "62.0313%"},
      {203, 400, 250, "$126.87   203", "50.7500%"},
      {222, 432, 99, "$50.87    222", "51.3889%"},
  };
  for (const Case& c : cases) {
    Report r;
    r.config.dollars_on = c.dollars != 0;
    r.config.dollars = c.dollars;
    NodeRecord& a = r.add("A");
    a.times_on = 1;
    a.bytes_received = c.part;
    NodeRecord& b = r.add("B");
    b.times_on = 1;
    b.bytes_received = c.total - c.part;
    r.totals.bytes_received = c.total;
    r.totals.grand_total = c.total;
    const std::vector<std::string> lines = r.lines();
    ASSERT_GT(lines.size(), 14u);
    // One character more than the expected text is compared, and it must be a blank; otherwise 23
    // would also match 230.
    EXPECT_EQ(lines[13].substr(0, std::string(c.money).size() + 1), c.money + " "s)
        << c.part << " of " << c.total;
    EXPECT_EQ(lines[14].substr(10, std::string(c.percent).size()), c.percent)
        << c.part << " of " << c.total;
  }
}

// Dividing 0 by 0 would give a NaN, so the report has to print zero shares and $0.00 without it.
TEST(PrintReport, ZeroGrandTotalWithNodes) {
  Report r;
  r.config.dollars_on = true;
  r.config.dollars = 250.0;
  const std::vector<std::string> block = node_block(r, 0, 0, 0);
  ASSERT_EQ(block.size(), 4u);
  EXPECT_EQ(block[1], "$0.00     0" + blanks(21) + "0" + blanks(21) + "0" + blanks(21));
  EXPECT_EQ(block[2], blanks(10) + "0.0000% " + blanks(14) + "0.0000% " + blanks(14) + "0.0000% ");
  EXPECT_EQ(block[3], "");
}

TEST(PrintReport, NodeWithoutBytesInARunWithTraffic) {
  Report r;
  r.config.dollars_on = true;
  r.config.dollars = 100.0;
  r.add("BUSY").bytes_received = 500;
  r.totals.bytes_received = 500;
  const std::vector<std::string> block = node_block(r, 0, 0, 0);
  // BUSY was added first and takes block[0] to block[3].
  EXPECT_EQ(block[4], "NODE      1" + blanks(21) + blanks(22) + "00:00");
  EXPECT_EQ(block[5], "$0.00     0" + blanks(21) + "0" + blanks(21) + "0" + blanks(21));
  EXPECT_EQ(block[6], blanks(10) + "0.0000% " + blanks(14) + "0.0000% " + blanks(14) + "0.0000% ");
}

TEST(PrintReport, AllTwoHundredNodes) {
  Report r;
  for (int i = 0; i < 200; ++i) {
    char name[9];
    std::snprintf(name, sizeof name, "N%03d", i);
    r.add(name).times_on = static_cast<std::uint64_t>(i);
  }
  const std::vector<std::string> lines = r.lines();
  ASSERT_EQ(lines.size(), 1 + 11 + 4 * 200u);
  for (int i = 0; i < 200; ++i) {
    char first[16];
    std::snprintf(first, sizeof first, "N%03d      %d", i, i);
    EXPECT_EQ(lines[12 + 4 * static_cast<std::size_t>(i)].substr(0, std::string(first).size()),
              first);
  }
}

// Eight characters still leave two blanks before the count, which starts in the eleventh place as
// it does for shorter names.
TEST(PrintReport, EightCharacterName) {
  Report r;
  r.add("ABCDEFGH").times_on = 7;
  EXPECT_EQ(r.lines()[12], "ABCDEFGH  7" + blanks(21) + blanks(22) + "00:00");
}

// 1e16 with its commas is 22 characters, the full width of the column, so the 0 follows without a
// blank. 1e17 takes 23 and moves the rest one place right; digits are not cut. The grand total is
// not set here, so the last column must come from adding the amounts.
TEST(PrintReport, WideNumbersPushTheLine) {
  struct Case {
    double received;
    std::string line;
  };
  const Case cases[] = {
      {1e16, "  TOTAL   10,000,000,000,000,000" + std::string("0") + blanks(21) +
                 "10,000,000,000,000,000"},
      {1e17, "  TOTAL   100,000,000,000,000,000" + std::string("0") + blanks(21) +
                 "100,000,000,000,000,000"},
  };
  for (const Case& c : cases) {
    Report r;
    r.totals.bytes_received = c.received;
    EXPECT_EQ(r.lines()[9], c.line) << c.received;
  }
}

// A terminal's sink draws what comes through write_rule in its own
// characters, so every rule must come that way and nothing else may: not a
// configuration name or a node name that holds the same bytes.
TEST(PrintReport, OnlyTheRulesAreWrittenAsRules) {
  struct MarkingSink : StringSink {
    void write_rule(std::string_view rule) override {
      write("<");
      write(rule);
      write(">");
    }
  };
  Report r;
  // A date is set so that the report also has its single rule.
  r.config.begin = date("03/01/92");
  r.config_read = true;
  r.config_path = "\xCD\xC4.cfg";
  r.add("\xCD\xCD\xC4").times_on = 1;
  MarkingSink sink;
  print_report(sink, ReportInput{r.config, r.table, r.totals, r.config_read, r.config_path, r.now});

  const std::vector<std::string> lines = r.lines();
  std::string expected;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // The expected text is made from the plain report by marking the lines that are 75 rule bytes
    // and nothing else.
    const bool rule = lines[i] == std::string(75, '\xCD') || lines[i] == std::string(75, '\xC4');
    expected += rule ? "<" + lines[i] + ">\n" : lines[i] + "\n";
  }
  EXPECT_EQ(sink.text(), expected);
  EXPECT_NE(expected.find("Config: \xCD\xC4.CFG"), std::string::npos);
  EXPECT_NE(expected.find("\n\xCD\xCD\xC4" + blanks(7) + "1 "), std::string::npos);
  // Four double rules and the single one.
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '<'), 5);
}

}  // namespace
}  // namespace tavrin
