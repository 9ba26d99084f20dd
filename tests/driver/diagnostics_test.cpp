/*
 * Checks how warnings are gathered during a run and turned into text at its end. begin_file sets
 * the name that later notes are filed under, so it comes before them; each note then brings its
 * own line number. text() gives one line per kind of warning, with the place and wording of the
 * first and the number of the others.
 */
#include "driver/diagnostics.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin {
namespace {

TEST(Diagnostics, NothingNotedPrintsNothing) {
  Diagnostics diagnostics;
  diagnostics.begin_file("hub.log");
  // The years 92, 70 and 99 lie in the accepted range, whose two ends belong to it, so none of
  // these calls leaves a note.
  diagnostics.check_year(3, "03/01/92");
  diagnostics.check_year(4, "03/01/70");
  diagnostics.check_year(5, "03/01/99");
  EXPECT_EQ(diagnostics.text(), "");
}

TEST(Diagnostics, EachKindItsFirstPlaceAndMessage) {
  struct Case {
    const char* name;
    // A lambda without captures converts to this plain pointer, which is why the Diagnostics to
    // act on is passed in and not captured.
    void (*note)(Diagnostics&);
    std::string text;
  };
  // The note is built from its raw arguments: of the whole log line just the eight date characters
  // are quoted, -60 seconds becomes "1 minute" without a sign, and the control byte 0x1B is shown
  // as a question mark.
  const Case cases[] = {
      {"almost a key", [](Diagnostics& d) { d.almost_a_key(3, "exclude =", "exclude="); },
       "tavrin: hub.cfg:3: warning: \"exclude =\" is not the key \"exclude=\", so the line is "
       "read as a comment\n"},
      {"dollars", [](Diagnostics& d) { d.dollars_not_plain(4, "1,250.00", 1.0); },
       "tavrin: hub.cfg:4: warning: dollars value \"1,250.00\" is not a plain amount (digits and "
       "at most one point); read as 1.00\n"},
      {"year", [](Diagnostics& d) { d.check_year(5, "01/02/05  10:00  Session Started\n"); },
       "tavrin: hub.cfg:5: warning: year 05 of 01/02/05 is read as 1970 (two-digit years run "
       "from 70 to 99)\n"},
      {"year 69", [](Diagnostics& d) { d.check_year(5, "12/31/69"); },
       "tavrin: hub.cfg:5: warning: year 69 of 12/31/69 is read as 1970 (two-digit years run "
       "from 70 to 99)\n"},
      {"no packet", [](Diagnostics& d) { d.session_without_packet(6, "ALPHA"); },
       "tavrin: hub.cfg:6: warning: session with no packet received: its connect time and the "
       "bytes sent in it went to ALPHA, the node of the last packet received\n"},
      {"no packet yet", [](Diagnostics& d) { d.session_without_packet(7, ""); },
       "tavrin: hub.cfg:7: warning: session with no packet received: its connect time and the "
       "bytes sent in it went to the node of the run's first packet, none having come yet\n"},
      {"negative", [](Diagnostics& d) { d.negative_connect_time(8, -60); },
       "tavrin: hub.cfg:8: warning: session completed 1 minute before it started; the negative "
       "time is added to the connect time\n"},
      {"control bytes", [](Diagnostics& d) { d.dollars_not_plain(9, "1\x1b[2J", 1.0); },
       "tavrin: hub.cfg:9: warning: dollars value \"1?[2J\" is not a plain amount (digits and at "
       "most one point); read as 1.00\n"},
  };
  for (const Case& c : cases) {
    Diagnostics diagnostics;
    diagnostics.begin_file("hub.cfg");
    c.note(diagnostics);
    EXPECT_EQ(diagnostics.text(), c.text) << c.name;
  }
}

TEST(Diagnostics, OneLinePerKindWithTheCountOfTheOthers) {
  Diagnostics diagnostics;
  diagnostics.begin_file("a.cfg");
  diagnostics.dollars_not_plain(2, "$250", 0.0);
  diagnostics.begin_file("mon.log");
  diagnostics.negative_connect_time(10, -720);
  diagnostics.session_without_packet(10, "BETA");
  // A new file must not move the places already noted: both kinds keep mon.log:10 although more of
  // each follow in tue.log.
  diagnostics.begin_file("tue.log");
  diagnostics.negative_connect_time(4, -60);
  diagnostics.negative_connect_time(9, -120);
  diagnostics.session_without_packet(9, "GAMMA");

  // The count includes the first warning, so 3 here goes with "and 2 more" in the text. The
  // dollars warning came once and gets no such ending. The 12 minutes are the first note's -720
  // seconds, not a sum.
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

}  // namespace
}  // namespace tavrin
