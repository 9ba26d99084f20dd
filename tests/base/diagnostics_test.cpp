/*
 * Pins the exact text and counts of the warnings collected while configurations and logs are read.
 * A test names the current file with begin_file, then passes the Diagnostics object to note_ and
 * check_ functions, which as a rule place their warnings in that file; text() and count() give
 * back the result. Repeats of a kind are merged into one line of text, so the table tests use a
 * new object per case, and the file name has to be set before anything is noted.
 */
#include "base/diagnostics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "calendar/date_warnings.h"
#include "config/config_warnings.h"
#include "driver/run_warnings.h"
#include "log/log_messages.h"

namespace tavrin {
namespace {

// 92 lies inside the range of two-digit years that are taken as written, and 70 and 99 are its two
// ends, so an off-by-one at either end would show here as a warning.
TEST(Diagnostics, NothingNotedPrintsNothing) {
  Diagnostics diagnostics;
  diagnostics.begin_file("hub.log");
  check_year(diagnostics, 3, "03/01/92");
  check_year(diagnostics, 4, "03/01/70");
  check_year(diagnostics, 5, "03/01/99");
  EXPECT_EQ(diagnostics.text(), "");
}

// The functions shape their arguments before printing: -60 seconds become "1 minute", the amount
// 1.0 becomes "1.00", and of the log line in the year case just the leading 01/02/05 is quoted. An
// empty node name selects another wording, as no packet has come yet that could name a node. The
// escape byte 0x1b is printed as '?', the characters after it as they are.
TEST(Diagnostics, EachKindItsFirstPlaceAndMessage) {
  struct Case {
    const char* name;
    void (*note)(Diagnostics&);
    std::string text;
  };
  const Case cases[] = {
      {"almost a key", [](Diagnostics& d) { note_almost_a_key(d, 3, "exclude =", "exclude="); },
       "tavrin: hub.cfg:3: warning: \"exclude =\" is not the key \"exclude=\", so the line is "
       "read as a comment\n"},
      {"dollars", [](Diagnostics& d) { note_dollars_not_plain(d, 4, "1,250.00", 1.0); },
       "tavrin: hub.cfg:4: warning: dollars value \"1,250.00\" is not a plain amount (digits and "
       "at most one point); read as 1.00\n"},
      {"year", [](Diagnostics& d) { check_year(d, 5, "01/02/05  10:00  Session Started\n"); },
       "tavrin: hub.cfg:5: warning: year 05 of 01/02/05 is read as 1970 (two-digit years run "
       "from 70 to 99)\n"},
      {"year 69", [](Diagnostics& d) { check_year(d, 5, "12/31/69"); },
       "tavrin: hub.cfg:5: warning: year 69 of 12/31/69 is read as 1970 (two-digit years run "
       "from 70 to 99)\n"},
      {"no packet", [](Diagnostics& d) { note_session_without_packet(d, 6, "ALPHA"); },
       "tavrin: hub.cfg:6: warning: session with no packet received: its connect time and the "
       "bytes sent in it went to ALPHA, the node of the last packet received\n"},
      {"no packet yet", [](Diagnostics& d) { note_session_without_packet(d, 7, ""); },
       "tavrin: hub.cfg:7: warning: session with no packet received: its connect time and the "
       "bytes sent in it went to the node of the run's first packet, none having come yet\n"},
      {"negative", [](Diagnostics& d) { note_negative_connect_time(d, 8, -60); },
       "tavrin: hub.cfg:8: warning: session completed 1 minute before it started; the negative "
       "time is added to the connect time\n"},
      {"control bytes", [](Diagnostics& d) { note_dollars_not_plain(d, 9, "1\x1b[2J", 1.0); },
       "tavrin: hub.cfg:9: warning: dollars value \"1?[2J\" is not a plain amount (digits and at "
       "most one point); read as 1.00\n"},
  };
  for (const Case& c : cases) {
    // Two cases note a dollars value and two a year. In a shared object the second of each pair
    // would be merged into the line of the first and its own message lost.
    Diagnostics diagnostics;
    diagnostics.begin_file("hub.cfg");
    c.note(diagnostics);
    EXPECT_EQ(diagnostics.text(), c.text) << c.name;
  }
}

// Six notes of three kinds give three lines. Of the connect times -720, -60 and -120 the first
// supplies place and message, 720 seconds being 12 minutes; the other two shrink to "2 more such
// sessions", though they come from another file.
TEST(Diagnostics, OneLinePerKindWithTheCountOfTheOthers) {
  Diagnostics diagnostics;
  diagnostics.begin_file("a.cfg");
  note_dollars_not_plain(diagnostics, 2, "$250", 0.0);
  diagnostics.begin_file("mon.log");
  note_negative_connect_time(diagnostics, 10, -720);
  // The same file and line as the note above, yet a separate line of text, since merging goes by
  // kind and not by place.
  note_session_without_packet(diagnostics, 10, "BETA");
  diagnostics.begin_file("tue.log");
  note_negative_connect_time(diagnostics, 4, -60);
  note_negative_connect_time(diagnostics, 9, -120);
  note_session_without_packet(diagnostics, 9, "GAMMA");

  // count() takes in the first occurrence, so it is 3 where the text says 2 more. A kind that was
  // never noted counts as 0.
  EXPECT_EQ(diagnostics.count(WarningKind::NegativeConnectTime), 3u);
  EXPECT_EQ(diagnostics.count(WarningKind::SessionWithoutPacket), 2u);
  EXPECT_EQ(diagnostics.count(WarningKind::AlmostAKey), 0u);
  // In the order the kinds were first seen, each at its first place.
  EXPECT_EQ(diagnostics.text(),
            "tavrin: a.cfg:2: warning: dollars value \"$250\" is not a plain amount (digits and "
            "at most one point); read as 0.00\n"
            "tavrin: mon.log:10: warning: session completed 12 minutes before it started; the "
            "negative time is added to the connect time (and 2 more such sessions)\n"
            "tavrin: mon.log:10: warning: session with no packet received: its connect time and "
            "the bytes sent in it went to BETA, the node of the last packet received (and 1 more "
            "such session)\n");
}

// A configuration's places are each named; a log's of the same kind are
// counted after them.
TEST(Diagnostics, TheLinesOfAConfigurationNamedThoseOfALogCounted) {
  Diagnostics diagnostics;
  // The second argument marks the file as a configuration; mon.log below is begun without it.
  diagnostics.begin_file("a.cfg", true);
  // Five dates of one kind: 02/29/91 gives the message, as 1991 is no leap year, a.cfg:3 and
  // b.cfg:2 follow by name across the change of file, and the two log lines make up "2 more such
  // dates".
  check_date(diagnostics, 1, "02/29/91");
  check_date(diagnostics, 3, "04/31/92");
  diagnostics.begin_file("b.cfg", true);
  check_date(diagnostics, 2, "06/31/92");
  diagnostics.begin_file("mon.log");
  check_date(diagnostics, 7, "09/31/92");
  check_date(diagnostics, 8, "09/31/92");
  EXPECT_EQ(diagnostics.text(),
            "tavrin: a.cfg:1: warning: 02/29/91 is not a date in the calendar (02/28 is the last "
            "day of its month); it is read as 03/01/91 (also a.cfg:3, b.cfg:2, and 2 more such "
            "dates)\n");
}

// One date can get two warnings: for 09/31/00 the year comes first, then the calendar, and the
// second shows both corrections at once, 10/01/70. In 02/03/1992 the year is the two characters
// after the second slash, so it is 19, while the message quotes the date in full. Warnings on a
// whole log, such as the empty one, carry no line number.
TEST(Diagnostics, TheKindsOfTheLogsAndValues) {
  struct Case {
    const char* name;
    void (*note)(Diagnostics&);
    std::string text;  // empty: no warning
  };
  // Left without a line feed, because the cases add a hint that depends on the log's text, or
  // nothing, before they end the line.
  const std::string nothing =
      "tavrin: hub.log: warning: no session or packet line in this log, so nothing of it is "
      "counted";
  const Case cases[] = {
      {"mark", [](Diagnostics& d) { note_almost_a_key(d, 1, "exclude=", "exclude=", true); },
       "tavrin: hub.log:1: warning: a byte-order mark stands before \"exclude=\" (the file was "
       "saved as UTF-8 with a mark), so the line is read as a comment; save the file without the "
       "mark\n"},
      {"cut",
       [](Diagnostics& d) {
         // The literals are split after \x1b because a hex escape takes in all hex digits that
         // follow it, here the 1 and the 2. The expected text shows '?' for that byte in both
         // quoted places.
         note_value_cut(d, 2, "include",
                        "ALPHA\x1b"
                        "12",
                        "ALPHA\x1b"
                        "12",
                        "3");
       },
       "tavrin: hub.log:2: warning: include value \"ALPHA?12\" is longer than the 8 characters "
       "after the '=' that are read: read as \"ALPHA?12\", \"3\" dropped\n"},
      {"year as written", [](Diagnostics& d) { check_date(d, 3, "02/03/1992", "02/03/1992"); },
       "tavrin: hub.log:3: warning: year 19 of 02/03/1992 is read as 1970 (two-digit years run "
       "from 70 to 99)\n"},
      {"april 31", [](Diagnostics& d) { check_date(d, 4, "04/31/92  10:00  Session Started\n"); },
       "tavrin: hub.log:4: warning: 04/31/92 is not a date in the calendar (04/30 is the last day "
       "of its month); it is read as 05/01/92\n"},
      {"february 29", [](Diagnostics& d) { check_date(d, 4, "02/29/91"); },
       "tavrin: hub.log:4: warning: 02/29/91 is not a date in the calendar (02/28 is the last day "
       "of its month); it is read as 03/01/91\n"},
      {"leap day", [](Diagnostics& d) { check_date(d, 4, "02/29/92"); }, ""},
      {"31sts",
       [](Diagnostics& d) {
         // The last day of all seven months with 31 days, of two with 30, and a day inside June.
         // They share one object, so a single wrong note would make the text non-empty.
         for (const char* date : {"01/31/92", "03/31/92", "05/31/92", "07/31/92", "08/31/92",
                                  "10/31/92", "12/31/99", "04/30/92", "11/30/92", "06/28/92"}) {
           check_date(d, 4, date);
         }
       },
       ""},
      {"september 31 of 00", [](Diagnostics& d) { check_date(d, 5, "09/31/00", "09/31/00"); },
       "tavrin: hub.log:5: warning: year 00 of 09/31/00 is read as 1970 (two-digit years run "
       "from 70 to 99)\n"
       "tavrin: hub.log:5: warning: 09/31/00 is not a date in the calendar (09/30 is the last day "
       "of its month); it is read as 10/01/70\n"},
      {"empty", [](Diagnostics& d) { note_log_without_events(d, ""); },
       "tavrin: hub.log: warning: the log is empty, so nothing of it is counted\n"},
      {"0x1A", [](Diagnostics& d) { note_log_without_events(d, "\x1A\x1A"); },
       "tavrin: hub.log: warning: the log's text ends at its first byte, a 0x1A, so nothing of "
       "it is counted\n"},
      {"words", [](Diagnostics& d) { note_log_without_events(d, "Settings"); },
       nothing + " (a configuration file is named with /c right before its path)\n"},
      {"blank lines", [](Diagnostics& d) { note_log_without_events(d, "\r\n\r\n"); },
       nothing + "\n"},
      {"gzip", [](Diagnostics& d) { note_log_without_events(d, "\x1F\x8B\x08"); },
       nothing +
           "; it starts like a gzip-compressed file: read it with zcat hub.log | tavrin -- -\n"},
      {"bzip2", [](Diagnostics& d) { note_log_without_events(d, "BZh91AY&"); },
       nothing +
           "; it starts like a bzip2-compressed file: read it with bzcat hub.log | tavrin -- -\n"},
      {"xz",
       [](Diagnostics& d) {
         // The length is given because the six bytes end in a zero byte, at which a view made from
         // the bare pointer would stop. The literal is split since 7 would be read as part of the
         // escape.
         note_log_without_events(d, std::string_view("\xFD"
                                                     "7zXZ\0",
                                                     6));
       },
       nothing +
           "; it starts like a xz-compressed file: read it with xzcat hub.log | tavrin -- -\n"},
      {"zstd", [](Diagnostics& d) { note_log_without_events(d, "\x28\xB5\x2F\xFD"); },
       nothing +
           "; it starts like a zstd-compressed file: read it with zstdcat hub.log | tavrin -- -\n"},
      {"zip", [](Diagnostics& d) { note_log_without_events(d, "PK\x03\x04"); },
       nothing + "; it starts like a ZIP archive: read it with unzip -p hub.log | tavrin -- -\n"},
      {"binary",
       [](Diagnostics& d) {
         // Split because E is a hex digit too, and sized to keep the final zero byte. No unpacking
         // command is expected for these bytes.
         note_log_without_events(d, std::string_view("\x7F"
                                                     "ELF\x02\0",
                                                     6));
       },
       nothing + "; it starts like a binary file, not a text log\n"},
      {"unended", [](Diagnostics& d) { note_unended_last_line(d, 9); },
       "tavrin: hub.log:9: warning: the log's last line has no line end: the log may have been cut "
       "off while it was written, and the amount or time of the line that is counted may be cut\n"},
      {"open at end", [](Diagnostics& d) { note_session_open_at_end(d, "mon.log", 12, "ALPHA"); },
       "tavrin: mon.log:12: warning: the session that started here (node ALPHA) is still open "
       "when the last log ends: its time is not counted\n"},
      {"open without packet", [](Diagnostics& d) { note_session_open_at_end(d, "mon.log", 3, ""); },
       "tavrin: mon.log:3: warning: the session that started here (no packet received in it) is "
       "still open when the last log ends: its time is not counted\n"},
      {"same file", [](Diagnostics& d) { note_same_file_twice(d, "a.log"); },
       "tavrin: hub.log: warning: the same file as a.log, read again: its counts are in the "
       "report twice\n"},
      {"same first line", [](Diagnostics& d) { note_same_first_session_line(d, 2, "a.log", 4); },
       "tavrin: hub.log:2: warning: the first session line is the same as that of a.log:4: a copy "
       "of the same log is likely counted twice (a rotated log and its copy?)\n"},
  };
  for (const Case& c : cases) {
    Diagnostics diagnostics;
    // No second argument, so hub.log counts as a log. The two open-session cases pass mon.log and
    // a line themselves and are expected under that place instead.
    diagnostics.begin_file("hub.log");
    c.note(diagnostics);
    EXPECT_EQ(diagnostics.text(), c.text) << c.name;
  }
}

}  // namespace
}  // namespace tavrin
