/*
 * Checks that a text cut into segments reads, piece by piece, exactly as one PieceReader over the
 * whole text reads it. The segments come from one TextSegments, which loads a SegmentReader again
 * and again while a second PieceReader is restarted on top of it. Sources play files, cut into
 * ranges by offset, and pipes, read in blocks from front to back. Other tests look at the raw
 * bytes of segments, at a read that fails midway and at threads sharing one TextSegments.
 */
#include "dostext/text_segments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dostext/piece_reader.h"
#include "os/failing_source.h"
#include "os/uneven_source.h"

namespace tavrin {
namespace {

using Pieces = std::vector<std::string>;

Pieces whole_pieces(std::string_view text) {
  MemorySource source(text);
  PieceReader reader(source);
  Pieces pieces;
  std::string_view piece;
  while (reader.next(piece)) pieces.emplace_back(piece);
  return pieces;
}

// The pieces of every segment in turn, read by one reader that starts over
// for each, up to the segment whose text ended at a 0x1A, added to `all`.
void add_segment_pieces(TextSegments& segments, std::size_t block_size, Pieces& all,
                        std::size_t* count = nullptr) {
  SegmentReader reader;
  // Built once over a reader that holds no segment yet. segments.next loads that reader in place,
  // so restart has to come before the pieces of each new segment are read.
  PieceReader pieces(reader, block_size);
  std::size_t index = 0;
  std::size_t expected = 0;
  while (segments.next(reader, index)) {
    EXPECT_EQ(index, expected++);
    pieces.restart();
    std::string_view piece;
    while (pieces.next(piece)) all.emplace_back(piece);
    if (pieces.met_end_mark()) break;
  }
  if (count != nullptr) *count = expected;
}

Pieces segment_pieces(TextSegments& segments, std::size_t block_size,
                      std::size_t* count = nullptr) {
  Pieces all;
  add_segment_pieces(segments, block_size, all, count);
  return all;
}

// Lines of many lengths, CR LF and lone CRs, NUL and high bytes, lines far
// longer than a piece, a run of carriage returns and a text without a line
// feed at its end.
std::string mixed_text() {
  std::mt19937 random(11);
  std::string text;
  for (int line = 0; line < 120; ++line) {
    const auto roll = random() % 10;
    std::size_t length = random() % 90;
    if (roll == 0) length = 150 + random() % 300;
    for (std::size_t k = 0; k < length; ++k) {
      const auto c = random() % 40;
      text.push_back(c == 0   ? '\r'
                     : c == 1 ? '\0'
                     : c == 2 ? '\xE9'
                              : static_cast<char>('a' + c % 26));
    }
    if (roll == 1) text += std::string(100, '\r');
    text += roll < 4 ? "\r\n" : "\n";
  }
  return text + std::string(170, 'z');
}

struct TextCase {
  const char* name;
  std::string text;
};

// The letters after a leading \x1A stand in a literal of their own: a hex escape takes in all the
// hex digits that follow it and would swallow "abc".
std::vector<TextCase> text_cases() {
  return {
      {"mixed", mixed_text()},
      {"no line feed at all", std::string(1000, 'q')},
      {"no line feed, carriage returns",
       std::string(500, 'q') + std::string(300, '\r') + std::string(90, 'r')},
      {"only line feeds", std::string(300, '\n')},
      {"only carriage returns", std::string(400, '\r')},
      {"line of exactly 80, then cr lf", std::string(80, 'a') + "\r\nb\n"},
      {"0x1a mid-text", mixed_text().substr(0, 3000) + "\x1A" + mixed_text()},
      {"0x1a inside a long line", std::string(700, 'x') + "\x1A" + "\nafter\n"},
      {"0x1a first",
       "\x1A"
       "abc\n"},
      {"empty", ""},
  };
}

TEST(TextSegments, RangesReadAsTheWholeText) {
  for (const TextCase& c : text_cases()) {
    const Pieces expected = whole_pieces(c.text);
    // Range sizes go one by one to 100, then in steps of 37, to at most one past the text's size.
    // An empty text is still tried with range 1.
    for (std::size_t range = 1; range <= c.text.size() + 1; range += range < 100 ? 1 : 37) {
      for (std::size_t block : {std::size_t{7}, k_default_block_size}) {
        MemorySource source(c.text);
        TextSegments segments(source, range, k_default_stream_block);
        std::size_t count = 0;
        ASSERT_EQ(segment_pieces(segments, block, &count), expected)
            << c.name << ", range " << range << ", block " << block;
        // Reading may leave a text with a 0x1A before its last ranges are taken, so only the
        // others have a count known in advance.
        if (c.text.find('\x1A') == std::string::npos) {
          // The division rounds up, and an empty text still makes one segment: 300 bytes in ranges
          // of 7 give (300 + 6) / 7 = 43.
          EXPECT_EQ(count, std::max<std::size_t>(1, (c.text.size() + range - 1) / range));
          EXPECT_EQ(segments.count(), count);
        }
      }
    }
  }
}

TEST(TextSegments, BlocksOfAStreamReadAsTheWholeText) {
  for (const TextCase& c : text_cases()) {
    const Pieces expected = whole_pieces(c.text);
    for (std::size_t block : {80, 81, 100, 159, 160, 333, 4096}) {
      for (std::size_t chunk : {std::size_t{1}, std::size_t{13}, static_cast<std::size_t>(-1)}) {
        UnevenSource source(c.text, {chunk});  // a pipe: front to back only
        TextSegments segments(source, k_default_range_size, block);
        // A stream's segments cannot be counted ahead; the number is known only after they have
        // been taken, as checked below.
        EXPECT_EQ(segments.count(), TextSegments::k_count_unknown);
        std::size_t count = 0;
        ASSERT_EQ(segment_pieces(segments, 64, &count), expected)
            << c.name << ", block " << block << ", chunk " << chunk;
        EXPECT_EQ(segments.count(), count) << c.name;
        // Reading stops at a 0x1A: one byte at a time, right after it.
        const std::size_t mark = c.text.find('\x1A');
        if (mark == std::string::npos) {
          EXPECT_EQ(segments.stream_bytes(), c.text.size()) << c.name;
        } else if (chunk == 1) {
          // Larger chunks may bring in bytes past the mark, so the exact figure is checked for
          // single bytes only: 701 where 700 bytes come before the mark.
          EXPECT_EQ(segments.stream_bytes(), mark + 1) << c.name;
        }
      }
    }
  }
}

// A range in which no line starts is an empty segment, and the line that
// runs through it is read whole by the range where it starts.
TEST(TextSegments, ALineThroughSeveralRangesBelongsToTheFirst) {
  // These 57 bytes make six ranges of 10. The line of x starts at offset 3, in the first, and "cd"
  // at 54, in the sixth, so the four between come out empty.
  const std::string text = "ab\n" + std::string(50, 'x') + "\ncd\n";
  MemorySource source(text);
  TextSegments segments(source, 10, k_default_stream_block);
  SegmentReader reader;
  std::vector<std::string> bytes;
  std::size_t index = 0;
  while (segments.next(reader, index)) {
    std::string segment;
    char buffer[7];
    while (const std::size_t n = reader.read(buffer, sizeof buffer)) segment.append(buffer, n);
    bytes.push_back(segment);
  }
  const std::vector<std::string> expected = {
      "ab\n" + std::string(50, 'x') + "\n", "", "", "", "", "cd\n",
  };
  EXPECT_EQ(bytes, expected);
}

// The pieces before a failing read, then the failure, as a reader of the
// whole text meets them.
Pieces pieces_until_failure(ByteSource& source, bool segmented, std::size_t range, bool& failed) {
  // Kept outside the try so that the pieces read before the throw survive it. For the same reason
  // add_segment_pieces appends to its caller's vector: one it returned would be lost.
  Pieces all;
  failed = false;
  try {
    if (!segmented) {
      PieceReader reader(source, 16);
      std::string_view piece;
      while (reader.next(piece)) all.emplace_back(piece);
    } else {
      TextSegments segments(source, range, 96);
      add_segment_pieces(segments, 16, all);
    }
  } catch (const ReadFailure&) {
    failed = true;
  }
  return all;
}

TEST(TextSegments, AFailingReadComesAfterTheBytesBeforeIt) {
  const std::string text = mixed_text();
  for (std::size_t fail_at : {0, 1, 500, 1234, 4000}) {
    FailingFile whole(text, fail_at);
    bool whole_failed = false;
    const Pieces expected = pieces_until_failure(whole, false, 0, whole_failed);
    EXPECT_TRUE(whole_failed);
    for (std::size_t range : {1, 7, 100, 1000}) {
      FailingFile file(text, fail_at);
      bool failed = false;
      EXPECT_EQ(pieces_until_failure(file, true, range, failed), expected)
          << fail_at << ", " << range;
      EXPECT_TRUE(failed);
    }
    FailingFile pipe(text, fail_at, true);
    bool failed = false;
    EXPECT_EQ(pieces_until_failure(pipe, true, 0, failed), expected) << fail_at << ", pipe";
    EXPECT_TRUE(failed);
  }
}

// Several threads taking segments at once get each one once.
TEST(TextSegments, EverySegmentGoesToOneThread) {
  const std::string text = mixed_text();
  for (bool stream : {false, true}) {
    MemorySource file(text);
    UnevenSource pipe(text, {50});
    TextSegments segments(stream ? static_cast<ByteSource&>(pipe) : file, 40, 100);
    // Each thread fills its own element and the outer vector keeps its size, so the references
    // stay valid and no lock is needed. The elements are read only after the joins.
    std::vector<std::vector<std::pair<std::size_t, std::string>>> taken(4);
    std::vector<std::thread> threads;
    for (auto& mine : taken) {
      threads.emplace_back([&segments, &mine] {
        SegmentReader reader;
        std::size_t index = 0;
        while (segments.next(reader, index)) {
          std::string bytes;
          char buffer[64];
          while (const std::size_t n = reader.read(buffer, sizeof buffer)) bytes.append(buffer, n);
          mine.emplace_back(index, bytes);
        }
      });
    }
    for (std::thread& t : threads) t.join();
    std::vector<std::pair<std::size_t, std::string>> all;
    for (const auto& mine : taken) all.insert(all.end(), mine.begin(), mine.end());
    // Pairs sort by index first, which restores the order of the text whichever thread took what.
    // An index given out twice or left out shows below: 0, 1, 1 fails at i = 2.
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), segments.count());
    std::string joined;
    for (std::size_t i = 0; i < all.size(); ++i) {
      EXPECT_EQ(all[i].first, i);
      joined += all[i].second;
    }
    // Carriage returns go only where a block holds no line feed.
    std::string without_cr = text;
    std::erase(without_cr, '\r');
    std::string joined_without_cr = joined;
    std::erase(joined_without_cr, '\r');
    EXPECT_EQ(joined_without_cr, without_cr) << (stream ? "stream" : "ranges");
    if (!stream) {
      EXPECT_EQ(joined, text);
    }
  }
}

}  // namespace
}  // namespace tavrin
