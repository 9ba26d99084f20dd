/*
 * Checks two ways of sorting log text into a LineKind: classify_line, which is given the text
 * alone, and classify_event, which is given a piece together with the marks that a PieceReader
 * filled in for it. Rows of lines go through expect_kinds, which tests classify_line against the
 * row's kind and then hands the line to reader_sees for the event view. Other tests build their
 * lines from k_keywords, where a keyword's place decides which one wins. The last test sends one
 * long random text through the reader at several block sizes and compares the two answers piece by
 * piece.
 */
#include "line_kinds/line_classifier.h"

#include "dostext/kernel_form_choice.h"
#include "dostext/piece_reader.h"

#include <gtest/gtest.h>

#include <array>

#include <random>
#include <string>
#include <vector>

namespace tavrin {
namespace {

// `kind` is the full answer of classify_line; the narrower event answer is derived from it, so a
// row never states it separately.
struct Row {
  std::string line;
  LineKind kind;
};

// Rests on the numeric values of LineKind: the five event kinds must hold 1 to 5. Renumbering the
// enumerators changes what the reader is expected to report.
bool is_event(LineKind kind) {
  const int code = static_cast<int>(kind);
  return code >= 1 && code <= 5;
}

// The log reader's view of a line of this kind.
LineKind event_of(LineKind kind) { return is_event(kind) ? kind : LineKind::Other; }

// How the log reader sees `line`: as pieces of at most 80 bytes read with
// the event marks, each given classify_event's kind. A line of one piece
// must read as the event kind of `kind`; each piece of a longer line as its
// own kind, classify_line's of the piece alone.
testing::AssertionResult reader_sees(std::string_view line, LineKind kind) {
  MemorySource source(line);
  PieceReader reader(source, k_default_block_size, &event_marks());
  // The pieces are kept as strings and compared only after the loop, because the rule to apply
  // depends on how many pieces there turn out to be.
  std::vector<std::string> pieces;
  std::vector<LineKind> kinds;
  std::string_view piece;
  PieceMarks marks;
  while (reader.next(piece, marks)) {
    pieces.emplace_back(piece);
    // Only the kind is checked here, so the position is dropped;
    // MarkedPiecesAgreeWithTheWholeLineTest checks it.
    std::size_t keyword_at = 0;
    kinds.push_back(classify_event(piece, marks, keyword_at));
  }
  // Should the reader yield no piece at all, nothing is compared and the line passes.
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // With several pieces `kind` has no say, since a cut may go through the keyword. Take 70
    // fillers and "Session Started": a cut after 80 bytes leaves "Session St" at the end of the
    // first piece and "arted" as the second, and both must read as Other although the whole line
    // is SessionStarted.
    const LineKind expected =
        pieces.size() == 1 ? event_of(kind) : event_of(classify_line(pieces[i]));
    if (kinds[i] != expected) {
      return testing::AssertionFailure()
             << "piece " << i << " \"" << pieces[i] << "\" reads as " << static_cast<int>(kinds[i])
             << ", not " << static_cast<int>(expected);
    }
  }
  return testing::AssertionSuccess();
}

// The same kind serves both checks: a row of BeginDateKey must give just that from classify_line,
// but Other from the reader, as event_of folds away what is not an event.
void expect_kinds(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    EXPECT_EQ(classify_line(row.line), row.kind) << '"' << row.line << '"';
    EXPECT_TRUE(reader_sees(row.line, row.kind)) << '"' << row.line << '"';
  }
}

// The order of the k_keywords rows is part of the tests: an earlier row is expected to beat a
// later one, and the first five rows are taken to be the event keywords.
struct Keyword {
  std::string text;
  LineKind kind;
};

// The log keywords in the order they are tested.
const std::vector<Keyword> k_keywords = {
    {"Session Started", LineKind::SessionStarted},
    {"Session Complete", LineKind::SessionComplete},
    {"Packet Received from", LineKind::PacketReceivedFrom},
    {"Packet Successfully Created", LineKind::PacketCreated},
    {"Packet Successfully Sent", LineKind::PacketSent},
    {std::string(24, '*'), LineKind::AsteriskRule},
    {"messages received in conf", LineKind::ConferenceMessages},
    {"duplicate messages found in", LineKind::DuplicateMessages},
    {"Regional Hub Export Run", LineKind::ExportRunStart},
    {"Packet Prepared (", LineKind::PacketPrepared},
    {"Regional Hub Export Done", LineKind::ExportRunDone},
    {"Regional Hub Import Run", LineKind::ImportRunStart},
    {"Packet Received :", LineKind::ImportPacketReceived},
    {"Regional Hub Import Done", LineKind::ImportRunDone},
    {".ZIP sent to ", LineKind::ZipSent},
    {"finger print violations found in conference", LineKind::FingerprintViolations},
};

TEST(LineClassifierTest, EveryKindOfLine) {
  expect_kinds({
      {"03/01/92  14:00 Session Started with HUB\n", LineKind::SessionStarted},
      {"03/01/92  14:12 Session Complete\n", LineKind::SessionComplete},
      {"14:01 Packet Received from ALPHA : 600\n", LineKind::PacketReceivedFrom},
      {"14:02 Packet Successfully Created (10 bytes)\n", LineKind::PacketCreated},
      {"14:03 Packet Successfully Sent (40 bytes)\n", LineKind::PacketSent},
      {"****************************************\n", LineKind::AsteriskRule},
      {"12 messages received in conference LOCAL\n", LineKind::ConferenceMessages},
      {"3 duplicate messages found in LOCAL\n", LineKind::DuplicateMessages},
      {"x", LineKind::BlankLine},
      {"14:20 Regional Hub Export Run\n", LineKind::ExportRunStart},
      {"14:21 Packet Prepared (1200 bytes)\n", LineKind::PacketPrepared},
      {"14:22 Regional Hub Export Done\n", LineKind::ExportRunDone},
      {"14:23 Regional Hub Import Run\n", LineKind::ImportRunStart},
      {"14:24 Packet Received : 800\n", LineKind::ImportPacketReceived},
      {"14:25 Regional Hub Import Done\n", LineKind::ImportRunDone},
      {"HUB0301.ZIP sent to ALPHA\n", LineKind::ZipSent},
      {"2 finger print violations found in conference LOCAL\n", LineKind::FingerprintViolations},
      {"begindate=01/15/92\n", LineKind::BeginDateKey},
      {"enddate=01/31/92\n", LineKind::EndDateKey},
      {"include=ALPHA\n", LineKind::IncludeKey},
      {"exclude=BETA\n", LineKind::ExcludeKey},
      {"dollars=250\n", LineKind::DollarsKey},
      {"; a remark\n", LineKind::Other},
  });
}

// Where a line holds several keywords, their order in the table decides and not their place in the
// line, so "Packet Received : from Packet Received from X" is PacketReceivedFrom. Asterisks count
// only as an unbroken run: 23, a space and 23 more make 46 but no run of 24.
TEST(LineClassifierTest, EdgesOfTheTests) {
  expect_kinds({
      // Blank means fewer than 2 characters, the line feed counted.
      {"", LineKind::BlankLine},
      {"\n", LineKind::BlankLine},
      {"*", LineKind::BlankLine},
      {"x\n", LineKind::Other},
      {"  \n", LineKind::Other},
      // The keywords compare exactly.
      {"03/01/92  14:00 session started\n", LineKind::Other},
      {"03/01/92  14:00 Session  Started\n", LineKind::Other},
      {"03/01/92  14:00 Session Started", LineKind::SessionStarted},
      {std::string(23, '*') + "\n", LineKind::Other},
      {std::string(23, '*') + " " + std::string(23, '*') + "\n", LineKind::Other},
      {std::string(24, '*'), LineKind::AsteriskRule},
      {std::string(30, '*') + "\n", LineKind::AsteriskRule},
      {"HUB0301.ZIP sent to", LineKind::Other},
      {"HUB0301.ZIP sent to\n", LineKind::Other},
      {"HUB0301.ZIP sent to ", LineKind::ZipSent},
      {"HUB0301.zip sent to ALPHA\n", LineKind::Other},
      {"Packet Received: 800\n", LineKind::Other},
      {"Packet Prepared(1200)\n", LineKind::Other},
      // Keys stand at the first column, in any letter case, '=' right after.
      {"BeginDate=01/15/92\n", LineKind::BeginDateKey},
      {"BEGINDATE=01/15/92", LineKind::BeginDateKey},
      {"INCLUDE=ALPHA\n", LineKind::IncludeKey},
      {"eXcLuDe=BETA\n", LineKind::ExcludeKey},
      {"DOLLARS=", LineKind::DollarsKey},
      {"enddate=", LineKind::EndDateKey},
      {"enddate=\n", LineKind::EndDateKey},
      {"enddate\n", LineKind::Other},
      {"begindate =01/15/92\n", LineKind::Other},
      {" begindate=01/15/92\n", LineKind::Other},
      {"\tinclude=ALPHA\n", LineKind::Other},
      {"begindate:01/15/92\n", LineKind::Other},
      {"begindat=01/15/92\n", LineKind::Other},
      {"include-ALPHA\n", LineKind::Other},
      {"; include=ALPHA\n", LineKind::Other},
      // A key line that holds a log keyword is a log line.
      {"dollars=Session Complete\n", LineKind::SessionComplete},
      {"include=Packet Prepared (\n", LineKind::PacketPrepared},
      {"begindate=01/15/92 " + std::string(24, '*') + "\n", LineKind::AsteriskRule},
      {"Packet Received from Packet Received :\n", LineKind::PacketReceivedFrom},
      {"Packet Received : from Packet Received from X\n", LineKind::PacketReceivedFrom},
  });
}

// Tries 120 pairs of the 16 keywords in both orders. The event keywords stand first in the table,
// so a line won by another kind holds no event keyword, and the reader must call it Other.
TEST(LineClassifierTest, EarlierKeywordInTheTableWins) {
  for (std::size_t first = 0; first < k_keywords.size(); ++first) {
    for (std::size_t second = first + 1; second < k_keywords.size(); ++second) {
      const Keyword& winner = k_keywords[first];
      const Keyword& loser = k_keywords[second];
      // The longest line built here is 43 + 3 + 27 + 1 = 74 bytes, so it stays within one piece
      // and the reader is held to the winner's kind.
      for (const std::string& line :
           {loser.text + " | " + winner.text + "\n", winner.text + " | " + loser.text + "\n"}) {
        EXPECT_EQ(classify_line(line), winner.kind) << line;
        EXPECT_TRUE(reader_sees(line, winner.kind)) << line;
      }
    }
  }
}

// Keywords at every offset, in long and short lines, among fillers that
// look like the start of a keyword.
TEST(LineClassifierTest, KeywordIsFoundAtEveryOffset) {
  // Each filler is longer than the largest offset, 60, so substr never comes out short and every
  // offset gives a different start. The second one is full of beginnings such as "Session " and
  // "Packet " that must not stop the search early.
  const std::string fillers[] = {std::string(120, 'x'),
                                 "Session Packet S P Regional Hub mess dupl .Zip * finger "
                                 "Packet Session Packet Session Packet Session ",
                                 std::string(120, ' ')};
  for (const std::string& filler : fillers) {
    for (const Keyword& keyword : k_keywords) {
      for (std::size_t offset = 0; offset <= 60; ++offset) {
        const std::string before = filler.substr(0, offset);
        // The keyword ends the text, is followed by a line feed, or has 40 more bytes behind it.
        // At offset 60 a keyword of 27 bytes already ends at 87, past one piece, so there
        // reader_sees judges the pieces and only classify_line sees the keyword whole.
        for (const std::string& after :
             {std::string(), std::string("\n"), filler.substr(0, 40) + "\n"}) {
          const std::string line = before + keyword.text + after;
          // ASSERT ends the test at the first failure; the loops build 8784 lines, and one fault
          // could otherwise be reported for thousands of them.
          ASSERT_EQ(classify_line(line), keyword.kind) << '"' << line << '"';
          ASSERT_TRUE(reader_sees(line, keyword.kind)) << '"' << line << '"';
        }
      }
    }
  }
}

TEST(LineClassifierTest, EventViewOfLinesNearTheEventKeywords) {
  // Each event keyword cut short, or with one byte changed, at the end of
  // lines of every length, so that the last positions the scan looks at
  // are met.
  for (std::size_t k = 0; k < 5; ++k) {
    const std::string& text = k_keywords[k].text;
    for (std::size_t length = 0; length <= 100; ++length) {
      const std::string filler(length, 'x');
      // Other is right for lengths 0 and 1 too, where classify_line would say BlankLine: a blank
      // line is not an event.
      EXPECT_TRUE(reader_sees(filler, LineKind::Other)) << length;
      // For "Session Started", 15 bytes, the line fits one piece up to length 65; beyond that the
      // kind given here is not used and each piece is judged alone.
      ASSERT_TRUE(reader_sees(filler + text, k_keywords[k].kind)) << length << " " << text;
      ASSERT_TRUE(reader_sees(filler + text + "\n", k_keywords[k].kind)) << length << " " << text;
      ASSERT_TRUE(reader_sees(filler + text.substr(0, text.size() - 1), LineKind::Other))
          << length << " " << text;
      // No keyword contains '#', so changing any single byte must lose the match. This catches a
      // comparison that skips a byte, wherever it lies.
      for (std::size_t at = 0; at < text.size(); ++at) {
        std::string changed = text;
        changed[at] = '#';
        ASSERT_TRUE(reader_sees(filler + changed + "\n", LineKind::Other)) << changed;
      }
    }
  }
  expect_kinds({
      {"Session Packet Session Packet Session Packet Session Packet\n", LineKind::Other},
      {"Sessions: 4, Packets: 7\n", LineKind::Other},
      {"Packet Successfully Sen", LineKind::Other},
      {"Session Starte", LineKind::Other},
  });
}

TEST(LineClassifierTest, BlankLineTest) {
  EXPECT_TRUE(is_blank_line(""));
  EXPECT_TRUE(is_blank_line("\n"));
  // Built by count, since a literal "\0" taken as a C string would have length zero and only
  // repeat the empty case. The length alone decides, not which byte it is.
  EXPECT_TRUE(is_blank_line(std::string(1, '\0')));
  EXPECT_FALSE(is_blank_line("\n\n"));
  EXPECT_FALSE(is_blank_line(" \n"));
}

// The log reader classifies the pieces of a block by the marks the block
// scan found. Over text made of keyword fragments at random places, cut into
// blocks of random sizes, that must agree with classifying each piece whole,
// with every form of the block scan; and the keyword found must be the
// first of its kind in the piece.
TEST(LineClassifierTest, MarkedPiecesAgreeWithTheWholeLineTest) {
  // Three of the 21 fragments end a line, so a line has about seven on average. The 70 letters
  // push lines past one piece, and "S" followed by "essions Started" gives a near miss.
  const std::vector<std::string> fragments = {"Session Started",
                                              "Session Complete",
                                              "Packet Received from",
                                              "Packet Successfully Created",
                                              "Packet Successfully Sent",
                                              "Session ",
                                              "Packet ",
                                              "Packet Successfully ",
                                              "Packet Prepared (",
                                              "Packet Received :",
                                              "S",
                                              "P",
                                              " ",
                                              "       ",
                                              "x",
                                              "12/31/99  23:59  ",
                                              "\n",
                                              "\n",
                                              "\r\n",
                                              std::string(70, 'a'),
                                              "essions Started"};
  // The fixed seed and the plain remainder give the same text on every run, so a failure can be
  // repeated.
  std::mt19937 random(20261223);
  std::string text;
  while (text.size() < 200000) text += fragments[random() % fragments.size()];

  // Source and reader are built anew on each call, so no run depends on the one before. Of the
  // sizes used below only 65 is passed on to the source, as 65 % 3 is 2; the others leave 1 and
  // pass 13.
  auto check = [&](std::size_t block) {
    MemorySource source(text, block % 3 == 1 ? 13 : block);
    PieceReader pieces(source, block, &event_marks());
    std::string_view piece;
    PieceMarks marks;
    std::size_t events = 0;
    while (pieces.next(piece, marks)) {
      const LineKind whole = classify_line(piece);
      const bool is_event = static_cast<int>(whole) >= 1 && static_cast<int>(whole) <= 5;
      const LineKind expected = is_event ? whole : LineKind::Other;
      // Starts at a value that find cannot return for a keyword, so an event whose position was
      // left unset fails the check below.
      std::size_t keyword_at = piece.size();
      ASSERT_EQ(classify_event(piece, marks, keyword_at), expected) << std::string(piece);
      if (is_event) {
        // Kinds 1 to 5 become indexes 0 to 4, which ties the array's order to the enumerators:
        // PacketReceivedFrom, 3, picks the third text.
        const std::size_t k = static_cast<std::size_t>(whole) - 1;
        const std::string_view keyword =
            std::array{"Session Started", "Session Complete", "Packet Received from",
                       "Packet Successfully Created", "Packet Successfully Sent"}[k];
        // The position belongs to the winning kind, not to the first keyword in the piece: for
        // "Session Complete Session Started" it must be 17, not 0.
        ASSERT_EQ(keyword_at, piece.find(keyword)) << std::string(piece);
      }
      events += is_event ? 1 : 0;
    }
    // Without this a reader that yields no pieces, or a text with hardly any events, would pass
    // with little compared.
    EXPECT_GT(events, 1000u);
  };
  for_each_form([&] {
    for (std::size_t block : {1, 7, 64, 65, 4096, 65536}) {
      SCOPED_TRACE(testing::Message() << "block " << block);
      // A failed ASSERT inside `check` leaves only that call, so the remaining block sizes still
      // run; the trace names the size that failed.
      check(block);
    }
  });
}

}  // namespace
}  // namespace tavrin
