/*
 * Feeds configurations held in strings to read_configuration and checks what it leaves in a
 * RunConfig, which FatalError it raises and which warnings it notes. The helper read starts from a
 * new RunConfig or goes on with a given one; the tests of repeated readings need the latter, as
 * dates, flags and dollars last from one reading to the next while the lists do not. The functions
 * that pick a value out of a line and turn it into an amount are also called directly.
 */
#include "config/config_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "os/uneven_source.h"

namespace tavrin {
namespace {

// 01/15/92 00:00:00: 22 years since 1970 with five leap days, then 14 days.
constexpr Timestamp k_jan_15_92 = (22 * 365 + 5 + 14) * 86400;
// Seconds in a day. An end date is held as the last second of its day, so the tests add 86399, one
// less than this, to its midnight.
constexpr Timestamp k_day = 86400;

// Builds the text a list is expected to hold: a delimiter at the start and one after each entry,
// so neighbours share one. An empty list is therefore a single delimiter, and a list with one
// empty entry is two.
std::string list_of(std::initializer_list<std::string_view> entries) {
  std::string text(1, k_list_delimiter);
  for (std::string_view entry : entries) text.append(entry).push_back(k_list_delimiter);
  return text;
}

// Keeps what config already holds, so a second call acts like a second configuration in the same
// run. The warnings are dropped here; warnings_of returns them.
void read(RunConfig& config, std::string_view file) {
  MemorySource source(file);
  Diagnostics diagnostics;
  ListedNames listed;
  read_configuration(source, config, diagnostics, listed);
}

RunConfig read(std::string_view file) {
  RunConfig config;
  read(config, file);
  return config;
}

// The code and line number of the FatalError that reading `file` raises.
std::pair<int, std::int64_t> fatal_of(std::string_view file) {
  RunConfig config;
  try {
    read(config, file);
  } catch (const FatalError& e) {
    return {static_cast<int>(e.code()), e.line_number()};
  }
  // Stands for no error. The table expects line numbers from 0 up, so -1 cannot match a case by
  // chance.
  return {0, -1};
}

// Node names are stored in capitals whatever the file has, node1 as NODE1, just as keys match in
// any letter case.
TEST(ReadConfiguration, KeysInAnyLetterCase) {
  const RunConfig config =
      read("BeginDate=01/15/92\nENDDATE=01/16/92\nInclude=node1\nexclude=Bad\nDOLLARS=150\n");
  EXPECT_EQ(config.begin, k_jan_15_92);
  EXPECT_EQ(config.end, k_jan_15_92 + k_day + 86399);
  EXPECT_TRUE(config.include_on);
  EXPECT_EQ(config.include_list.text, list_of({"NODE1"}));
  EXPECT_TRUE(config.exclude_on);
  EXPECT_EQ(config.exclude_list.text, list_of({"BAD"}));
  EXPECT_TRUE(config.dollars_on);
  EXPECT_EQ(config.dollars, 150.0);
}

// Positions are counted before blanks are removed: in "include=   ABCDEFGH" three of the eight go
// to blanks, which leaves ABCDE. A tab is kept, a CR before the line feed is not, and an empty
// value still turns the list on and adds an empty entry.
TEST(ReadConfiguration, NodeValueIsTheEightCharactersAfterTheEquals) {
  struct Case {
    const char* file;
    std::string entry;
  };
  const Case cases[] = {
      {"include=ABCDEFGHIJ\n", "ABCDEFGH"},
      {"include=   ABCDEFGH\n", "ABCDE"},  // the blanks use up positions
      {"include=\n", ""},
      {"include=AB CD\n", "ABCD"},
      {"include=\tab\n", "\tAB"},
      {"include=a-b.c\n", "A-B.C"},
      {"include=xy", "XY"},  // last line without a line feed
      {"include=ab\r\n", "AB"},
  };
  for (const Case& c : cases) {
    const RunConfig config = read(c.file);
    EXPECT_TRUE(config.include_on) << c.file;
    EXPECT_EQ(config.include_list.text, list_of({c.entry})) << c.file;
  }
}

TEST(ReadConfiguration, EntriesKeepTheirOrder) {
  const RunConfig config = read("include=one\ninclude=two\nexclude=x\ninclude=one\n");
  EXPECT_EQ(config.include_list.text, list_of({"ONE", "TWO", "ONE"}));
  EXPECT_EQ(config.exclude_list.text, list_of({"X"}));
}

TEST(ReadConfiguration, Dates) {
  // Begin and end on the same date are a valid range of one day, because the end is held as
  // 23:59:59.
  RunConfig one_day = read("begindate=01/15/92\nenddate=01/15/92 end of the quarter\n");
  EXPECT_EQ(one_day.begin, k_jan_15_92);
  EXPECT_EQ(one_day.end, k_jan_15_92 + 86399);

  // The separators are not examined.
  EXPECT_EQ(read("begindate=01-15-92\n").begin, k_jan_15_92);
  // 01/01/70 is the zero of the time scale, the same as no begin date.
  EXPECT_EQ(read("begindate=01/01/70\n").begin, 0);
  // A later line replaces an earlier one.
  EXPECT_EQ(read("begindate=01/01/91\nbegindate=01/15/92\n").begin, k_jan_15_92);
}

// Both orders of the two date lines give EndBeforeBegin, and that error belongs to no single line,
// hence 0. An amount of exactly 100000 is already refused, also when written 1e5, and so is an
// overflowing one of either sign. Blank lines count towards the line number.
TEST(ReadConfiguration, FatalErrors) {
  struct Case {
    const char* file;
    ErrorCode code;
    std::int64_t line;  // 0: none
  };
  const Case cases[] = {
      {"begindate=01/15/92\nenddate=01/14/92\n", ErrorCode::EndBeforeBegin, 0},
      {"enddate=01/14/92\nbegindate=01/15/92\n", ErrorCode::EndBeforeBegin, 0},
      {"begindate= 01/15/92\n", ErrorCode::InvalidDate, 1},
      {"begindate=1/15/92\n", ErrorCode::InvalidDate, 1},
      {"enddate=02/30/92\n", ErrorCode::InvalidDate, 1},
      {"begindate=01/15/9\n", ErrorCode::InvalidDate, 1},
      {"; a long comment\nbegindate=01/15", ErrorCode::InvalidDate, 2},
      {"enddate=\n", ErrorCode::InvalidDate, 1},
      {"dollars=100000\n", ErrorCode::DollarsTooLarge, 1},
      {"dollars=1e5\n", ErrorCode::DollarsTooLarge, 1},
      {"dollars=1e999\n", ErrorCode::DollarsTooLarge, 1},
      {"\n\ndollars=-1e999\n", ErrorCode::DollarsTooLarge, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fatal_of(c.file), std::make_pair(static_cast<int>(c.code), c.line)) << c.file;
  }
}

// What the operator is told: the line, and the dates of a range that ends
// before it begins as the reader holds them.
TEST(ReadConfiguration, WhatTheErrorsSay) {
  struct Case {
    const char* file;
    std::string what;
  };
  const Case cases[] = {
      {"begindate=01/15/92\nenddate=01/14/92\n",
       "the end date 01/14/92 is before the begin date 01/15/92"},
      // A day past the end of its month carries into the next.
      {"begindate=04/31/92\nenddate=04/30/92\n",
       "the end date 04/30/92 is before the begin date 05/01/92"},
      {"begindate=1/15/92 and so on\n",
       "invalid date in \"begindate=1/15/92 and so on\" (MM/DD/YY right after the '=')"},
      {"dollars=2e5\n",
       "dollars value \"2e5\" is 100000 or more; the amount must stay below 100000"},
  };
  for (const Case& c : cases) {
    RunConfig config;
    try {
      read(config, c.file);
      // Reached when no error is raised; without it such a case would pass, as the check is in the
      // handler.
      ADD_FAILURE() << "no error for " << c.file;
    } catch (const FatalError& e) {
      EXPECT_EQ(e.what_happened(), c.what) << c.file;
    }
  }
}

std::string warnings_of(std::string_view file) {
  RunConfig config;
  Diagnostics diagnostics;
  diagnostics.begin_file("hub.cfg", true);
  MemorySource source(file);
  ListedNames listed;
  read_configuration(source, config, diagnostics, listed);
  return diagnostics.text();
}

TEST(ReadConfiguration, WarningsNameEveryLineUpToTen) {
  EXPECT_EQ(warnings_of("Phone bill.\nexclude = HARBOR\n  dollars=100\nbegindat=03/01/92\n"
                        "dollars=$250\ndollars=1,250.00\nbegindate=03/01/05\n"),
            "tavrin: hub.cfg:2: warning: \"exclude =\" is not the key \"exclude=\", so the line "
            "is read as a comment (also hub.cfg:3, hub.cfg:4)\n"
            "tavrin: hub.cfg:5: warning: dollars value \"$250\" is not a plain amount (digits "
            "and at most one point); read as 0.00 (also hub.cfg:6)\n"
            "tavrin: hub.cfg:7: warning: year 05 of 03/01/05 is read as 1970 (two-digit years "
            "run from 70 to 99)\n");
  // Twelve lines of a kind: ten named, the last two counted.
  std::string twelve;
  for (int i = 0; i < 12; ++i) twelve += "incldue=ALPHA\n";
  EXPECT_EQ(warnings_of(twelve),
            "tavrin: hub.cfg:1: warning: \"incldue=\" is not the key \"include=\", so the line is "
            "read as a comment (also hub.cfg:2, hub.cfg:3, hub.cfg:4, hub.cfg:5, hub.cfg:6, "
            "hub.cfg:7, hub.cfg:8, hub.cfg:9, hub.cfg:10, and 2 more such lines)\n");
  // The keys as they should be, comments and lines that only mention a key.
  EXPECT_EQ(warnings_of("; include=ALPHA\nbegindate=03/01/92\nenddate=03/07/99 ok\n"
                        "include=ALPHA\nexclude= BETA\ndollars=250\ndollars=150.50\n"
                        "To report only some nodes, use include=NAME lines.\n"
                        "include=Session Started = x\n"),
            "");
}

TEST(ReadConfiguration, ValuesLongerThanWhatIsRead) {
  struct Case {
    const char* file;
    std::string warnings;
  };
  const std::string longer =
      "\" is longer than the 8 characters after the '=' that are read: read as \"";
  // Four blanks before 1250.75 use up half of the eight positions, so 1250 is read and .75
  // dropped. The date 02/03/1992 gives two warnings, the year 19 first and then the cut 92. For
  // 250.00 USD just the warning about the amount is expected, though the value runs past the
  // eighth position.
  const Case cases[] = {
      {"dollars=    1250.75\n", "tavrin: hub.cfg:1: warning: dollars value \"    1250.75" + longer +
                                    "1250\", \".75\" dropped\n"},
      {"include=ALPHABETIC\r\n", "tavrin: hub.cfg:1: warning: include value \"ALPHABETIC" + longer +
                                     "ALPHABET\", \"IC\" dropped\n"},
      {"exclude=   HARBOR1\n", "tavrin: hub.cfg:1: warning: exclude value \"   HARBOR1" + longer +
                                   "HARBO\", \"R1\" dropped\n"},
      {"begindate=02/03/1992\n",
       "tavrin: hub.cfg:1: warning: year 19 of 02/03/1992 is read as 1970 (two-digit years run "
       "from 70 to 99)\n"
       "tavrin: hub.cfg:1: warning: begindate value \"02/03/1992" +
           longer + "02/03/19\", \"92\" dropped\n"},
      // Messages quote the whole value, not the 8 characters read.
      {"dollars=250.00 USD\n",
       "tavrin: hub.cfg:1: warning: dollars value \"250.00 USD\" is not a plain amount (digits and "
       "at most one point); read as 250.00\n"},
      {"enddate=04/31/92\n",
       "tavrin: hub.cfg:1: warning: 04/31/92 is not a date in the calendar (04/30 is the last day "
       "of its month); it is read as 05/01/92\n"},
      // A remark after a blank, blanks, a DOS end: nothing cut.
      {"enddate=03/31/92 end of the month\n", ""},
      {"include=ALPHA    and more\n", ""},
      {"include=ABCDEFG XYZ\n", ""},  // the eighth character a blank
      {"dollars=1234.567   \r\n", ""},
      {"exclude=HARBOR12\x1A", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(warnings_of(c.file), c.warnings) << c.file;
}

// Needs at least one digit, at most one point and nothing else. This is stricter than
// dollars_from_text, which reads 2.5e2 as 250 and takes a sign or a leading tab.
TEST(IsPlainAmount, Table) {
  struct Case {
    const char* value;
    bool plain;
  };
  const Case cases[] = {
      {"250", true},    {"150.50", true}, {".5", true},    {"5.", true},
      {"0", true},      {"$250", false},  {"abc", false},  {"1,250.00", false},
      {"12,5", false},  {"2.5e2", false}, {"-250", false}, {"+7", false},
      {"1.2.3", false}, {".", false},     {"", false},     {"\t5", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_plain_amount(c.value), c.plain) << '"' << c.value << '"';
}

TEST(ReadConfiguration, DollarsAtTheLimit) {
  const RunConfig below = read("dollars=99999.99\n");
  EXPECT_EQ(below.dollars, 99999.99);
  // Only eight characters are taken: 99999.99 of 99999.999.
  EXPECT_EQ(read("dollars=99999.999\n").dollars, 99999.99);
  EXPECT_EQ(read("dollars=1.2345678\n").dollars, 1.234567);
}

TEST(ReadConfiguration, DollarsWithoutDigitsSetZeroAndKeepTheFlag) {
  // The later line wins even though $500 does not start with a number: it replaces 150 with 0 and
  // raises no error.
  const RunConfig config = read("dollars=150\ndollars=$500\n");
  EXPECT_TRUE(config.dollars_on);
  EXPECT_EQ(config.dollars, 0.0);
}

TEST(ReadConfiguration, LinesThatAreNotKeyLinesAreIgnored) {
  const char* lines[] = {
      "include=Session Started\n",  // a log phrase makes it a log line
      "dollars=5 Packet Received from\n",
      " include=X\n",
      "include =X\n",
      "includes=X\n",
      "; include=X\n",
      "\n",
      "begindate: 01/15/92\n",
  };
  for (const char* line : lines) {
    const RunConfig config = read(line);
    EXPECT_FALSE(config.include_on) << line;
    EXPECT_FALSE(config.dollars_on) << line;
    EXPECT_EQ(config.begin, 0) << line;
    // The reading itself sets up the list, so it holds its one delimiter even without an include
    // line.
    EXPECT_EQ(config.include_list.text, list_of({})) << line;
  }
}

TEST(ReadConfiguration, CrLfFileReadsLikeLf) {
  const RunConfig config = read("begindate=01/15/92\r\ninclude=ab\r\ndollars=12.5\r\n");
  EXPECT_EQ(config.begin, k_jan_15_92);
  EXPECT_EQ(config.include_list.text, list_of({"AB"}));
  EXPECT_EQ(config.dollars, 12.5);
}

// A configuration file that reaches the program through a pipe arrives in
// short reads of uneven sizes, which end anywhere: inside a CR LF, a key, a
// long line. It must read as the same bytes read whole.
TEST(ReadConfiguration, ShortUnevenReadsReadLikeOneWholeRead) {
  // The 80 dashes fill one piece of a long line exactly, so include=far begins the next piece and
  // is taken as a key line. The CR inside b\rad is dropped, giving BAD. The last amount would
  // raise DollarsTooLarge if it were read, so the test also shows that the text ends at the 0x1A.
  const std::string file =
      "; settings of the hub\r\n"
      "BeginDate=01/15/92\r\n"
      "enddate=01/16/92\n" +
      std::string(80, '-') +
      "include=far\n"  // the second piece of a long line stands alone
      "include=node1\r\n"
      "exclude=b\rad\n"
      "dollars=150.5\r\n"
      "include=" +
      std::string(100, 'x') +
      "\n"
      "\r\r\n"
      "\x1A"
      "dollars=100000\n";  // past the end of the text: never read
  auto expect_settings = [](const RunConfig& config) {
    EXPECT_EQ(config.begin, k_jan_15_92);
    EXPECT_EQ(config.end, k_jan_15_92 + k_day + 86399);
    EXPECT_TRUE(config.include_on);
    EXPECT_EQ(config.include_list.text, list_of({"FAR", "NODE1", "XXXXXXXX"}));
    EXPECT_TRUE(config.exclude_on);
    EXPECT_EQ(config.exclude_list.text, list_of({"BAD"}));
    EXPECT_TRUE(config.dollars_on);
    EXPECT_EQ(config.dollars, 150.5);
  };
  expect_settings(read(file));

  // Blocks of one byte split every CR LF and key, and 81 is one more than the length of a long
  // line's piece.
  for (const std::size_t block :
       {k_default_block_size, std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{81}}) {
    for (const std::vector<std::size_t>& pattern : uneven_patterns()) {
      SCOPED_TRACE(testing::Message()
                   << "block " << block << ", reads of " << testing::PrintToString(pattern));
      UnevenSource source(file, pattern);
      // New for each pair of block and pattern, since flags, dates and dollars left from the pair
      // before would hide a setting that was missed.
      RunConfig config;
      Diagnostics diagnostics;
      ListedNames listed;
      read_configuration(source, config, diagnostics, listed, block);
      expect_settings(config);
    }
  }
}

TEST(ReadConfiguration, LastLineWithoutLineFeed) {
  EXPECT_EQ(read("include=a\ndollars=12.5").dollars, 12.5);
  EXPECT_EQ(read("enddate=01/15/92").end, k_jan_15_92 + 86399);
}

TEST(ReadConfiguration, EmptyFileOnlyEmptiesTheLists) {
  RunConfig config;
  read(config, "begindate=01/15/92\ninclude=a\nexclude=b\ndollars=7\n");
  // Emptying the lists needs no include or exclude line. The flags stay on, so both filters are
  // then on with nothing listed.
  read(config, "");
  EXPECT_EQ(config.begin, k_jan_15_92);
  EXPECT_TRUE(config.include_on);
  EXPECT_TRUE(config.exclude_on);
  EXPECT_TRUE(config.dollars_on);
  EXPECT_EQ(config.dollars, 7.0);
  EXPECT_EQ(config.include_list.text, list_of({}));
  EXPECT_EQ(config.exclude_list.text, list_of({}));
}

TEST(ReadConfiguration, SecondReadingResetsListsAndKeepsTheRest) {
  RunConfig config;
  read(config, "begindate=01/15/92\ninclude=a\nexclude=b\ndollars=7\n");
  // Adds an end date to the begin date of the first reading, while A is gone from the include
  // list.
  read(config, "include=c\nenddate=01/16/92\n");
  EXPECT_EQ(config.begin, k_jan_15_92);
  EXPECT_EQ(config.end, k_jan_15_92 + k_day + 86399);
  EXPECT_TRUE(config.include_on);
  EXPECT_EQ(config.include_list.text, list_of({"C"}));
  EXPECT_TRUE(config.exclude_on);  // stays on with an empty list
  EXPECT_EQ(config.exclude_list.text, list_of({}));
  EXPECT_TRUE(config.dollars_on);
  EXPECT_EQ(config.dollars, 7.0);
}

TEST(ReadConfiguration, RangeTestSeesValuesOfAnEarlierReading) {
  RunConfig config;
  read(config, "begindate=01/15/92\n");
  try {
    // This text has no begin date; its end is tested against the begin kept from the first
    // reading, so two configurations that are valid alone can fail together.
    read(config, "enddate=01/14/92\n");
    ADD_FAILURE() << "no error for an end before the begin";
  } catch (const FatalError& e) {
    EXPECT_EQ(static_cast<int>(e.code()), static_cast<int>(ErrorCode::EndBeforeBegin));
  }
}

// The second argument is the last position and the third the first, both counted from 0 and
// included: 5 and 2 give 2345. With the '=' at 0, 8 and 1 take the eight characters of a value,
// from which blanks and the line feed are left out. A last position past the end stops at the end,
// so 20 and 8 give 89.
TEST(CopyValue, PositionsFirstToLast) {
  EXPECT_EQ(copy_value("=abc def\nxyz", 8, 1), "abcdef");
  EXPECT_EQ(copy_value("=ab", 8, 1), "ab");
  EXPECT_EQ(copy_value("=", 8, 1), "");
  EXPECT_EQ(copy_value("0123456789", 5, 2), "2345");
  EXPECT_EQ(copy_value("0123456789", 20, 8), "89");
}

// Reads the number at the start of the text and ignores the rest: 12,5 is 12 and 1.2.3 is 1.2. An
// exponent counts when digits follow it, so 1e and 1e+ are 1. Hexadecimal, inf and nan are not
// taken as numbers, and a text without a number gives 0.
TEST(DollarsFromText, Table) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"150", 150.0},
      {"150.50", 150.5},
      {"12,5", 12.0},
      {"$500", 0.0},
      {"2.5e2", 250.0},
      {"-250", -250.0},
      {"1.234567", 1.234567},
      {"0x10", 0.0},
      {"inf", 0.0},
      {"nan", 0.0},
      {"1e", 1.0},
      {"1e+", 1.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"  \t42", 42.0},
      {"+7", 7.0},
      {"1E-1", 0.1},
      {"1e+2x", 100.0},
      {"1.2.3", 1.2},
      {"", 0.0},
      {"e5", 0.0},
      {".", 0.0},
      {"12abc", 12.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dollars_from_text(c.text), c.value) << '"' << c.text << '"';
  }
}

// Zero and minus zero compare equal, so the sign bit is asked for. A minus sign counts even with
// no digit after it, while $5, which has no sign, gives plain zero.
TEST(DollarsFromText, SignOfZero) {
  EXPECT_TRUE(std::signbit(dollars_from_text("-")));
  EXPECT_TRUE(std::signbit(dollars_from_text("-0")));
  EXPECT_FALSE(std::signbit(dollars_from_text("0")));
  EXPECT_FALSE(std::signbit(dollars_from_text("$5")));
}

}  // namespace
}  // namespace tavrin
