#include "dostext/piece_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "os/uneven_source.h"

namespace tavrin {
namespace {

using Pieces = std::vector<std::string>;

Pieces read_pieces(std::string_view bytes, std::size_t block_size,
                   std::size_t chunk = static_cast<std::size_t>(-1)) {
  MemorySource source(bytes, chunk);
  PieceReader reader(source, block_size);
  Pieces pieces;
  std::string_view piece;
  while (reader.next(piece)) pieces.emplace_back(piece);
  return pieces;
}

std::string text(std::size_t count, char c) { return std::string(count, c); }

using namespace std::string_literals;

struct PieceCase {
  const char* name;
  std::string bytes;
  Pieces expected;
};

// `count` lines "ab", then a CR LF line, a CR and a 0x1A: the blocks before
// the CR hold none, whatever the block size up to 120.
PieceCase late_cr_and_end_mark(std::size_t count) {
  PieceCase c{"cr and 0x1a after lf lines", "", {}};
  for (std::size_t i = 0; i < count; ++i) {
    c.bytes += "ab\n";
    c.expected.push_back("ab\n");
  }
  c.bytes +=
      "c\r\nd\r\x1A"
      "e\n";
  c.expected.insert(c.expected.end(), {"c\n", "d"});
  return c;
}

const std::vector<PieceCase>& piece_cases() {
  static const std::vector<PieceCase> cases = {
      late_cr_and_end_mark(40),
      {"lf lines", "ab\ncd\n", {"ab\n", "cd\n"}},
      {"cr lf lines", "ab\r\ncd\r\n", {"ab\n", "cd\n"}},
      {"cr inside a line", "a\rb\r\r\n\rc\n", {"ab\n", "c\n"}},
      {"cr does not count toward 80",
       text(40, 'x') + "\r" + text(39, 'y') + "\r\n",
       {text(40, 'x') + text(39, 'y') + "\n"}},
      {"0x1a ends the text",
       "ab\ncd\x1A"
       "ef\n",
       {"ab\n", "cd"}},
      {"0x1a as first byte",
       "\x1A"
       "ab\n",
       {}},
      {"0x1a after a cr", "ab\r\x1A\n", {"ab"}},
      {"79 chars and lf", text(79, 'a') + "\n", {text(79, 'a') + "\n"}},
      {"80 chars and lf", text(80, 'a') + "\n", {text(80, 'a'), "\n"}},
      {"81 chars and lf", text(81, 'a') + "\n", {text(80, 'a'), "a\n"}},
      {"200 chars and lf",
       text(200, 'a') + "\nb\n",
       {text(80, 'a'), text(80, 'a'), text(40, 'a') + "\n", "b\n"}},
      {"last line without lf", "ab\ncd", {"ab\n", "cd"}},
      {"long last line without lf", text(85, 'z'), {text(80, 'z'), text(5, 'z')}},
      {"nul is an ordinary byte", "a\0b\n"s, {"a\0b\n"s}},
      {"nul counts toward 80", text(79, '\0') + "\n", {text(79, '\0') + "\n"}},
      {"nul counts toward 80, one over", text(80, '\0') + "\n", {text(80, '\0'), "\n"}},
      {"only cr bytes", "\r\r\r\r", {}},
      {"empty", "", {}},
      {"empty lines", "\n\r\n\n", {"\n", "\n", "\n"}},
      {"high bytes", "\xC4\xCD\xFF\n", {"\xC4\xCD\xFF\n"}},
  };
  return cases;
}

// 64: the reader indexes its buffer in 64-byte words.
const std::size_t k_block_sizes[] = {1, 2, 3, 7, 63, 64, 65, 79, 80, 81, 4096};

TEST(PieceReader, SplitsTextIntoPieces) {
  for (const PieceCase& c : piece_cases()) {
    EXPECT_EQ(read_pieces(c.bytes, k_default_block_size), c.expected) << c.name;
  }
}

TEST(PieceReader, BlockSizeDoesNotChangeThePieces) {
  for (const PieceCase& c : piece_cases()) {
    for (std::size_t block : k_block_sizes) {
      EXPECT_EQ(read_pieces(c.bytes, block), c.expected) << c.name << ", block " << block;
    }
  }
}

TEST(PieceReader, ShortReadsDoNotChangeThePieces) {
  for (const PieceCase& c : piece_cases()) {
    for (std::size_t chunk : {1, 3, 80}) {
      EXPECT_EQ(read_pieces(c.bytes, 4096, chunk), c.expected) << c.name << ", chunk " << chunk;
    }
  }
}

// A piece with marks as for_each_marked hands it out.
struct Marked {
  std::string piece;
  std::uint64_t low, high;
  std::int64_t number;
  bool operator==(const Marked&) const = default;
};

// The pieces with marks that next() gives, and the count of all pieces.
std::pair<std::vector<Marked>, std::int64_t> marked_by_next(ByteSource& source, std::size_t block,
                                                            const MarkSet& set) {
  PieceReader reader(source, block, &set);
  std::vector<Marked> marked;
  std::int64_t count = 0;
  std::string_view piece;
  PieceMarks marks;
  while (reader.next(piece, marks)) {
    ++count;
    if (marks.any()) marked.push_back({std::string(piece), marks.low, marks.high, count});
  }
  return {marked, count};
}

template <std::size_t MinLength>
std::pair<std::vector<Marked>, std::int64_t> marked_by_for_each(ByteSource& source,
                                                                std::size_t block,
                                                                const MarkSet& set) {
  PieceReader reader(source, block, &set);
  std::vector<Marked> marked;
  const std::int64_t count = reader.for_each_marked<MinLength>(
      [&marked](std::string_view piece, const PieceMarks& marks, std::int64_t number) {
        marked.push_back({std::string(piece), marks.low, marks.high, number});
      });
  return {marked, count};
}

// for_each_marked hands out the pieces with marks that next() gives, with
// their marks and numbers, and counts every piece, whatever the block size
// and however unevenly the source hands out its bytes (a short read, then a
// long one, puts line feeds where the bits of the short one ended); a
// min_length that is not the mark set's is refused.
TEST(PieceReader, ForEachMarkedHandsOutWhatNextGives) {
  static constexpr BytePair k_pairs[] = {{'a', 2, 'c'}};
  static constexpr MarkSet k_set = {k_pairs, 1, 4};
  // Lines of every length to 170, some CR LF, with "abc" here and there:
  // marks near a piece's end, across the 80-byte cut and across words.
  std::string bytes;
  for (std::size_t n = 0; n < 170; ++n) {
    std::string line(n, 'x');
    for (std::size_t at = n % 7; at + 3 <= n; at += 37) line.replace(at, 3, "abc");
    bytes += line + (n % 3 == 0 ? "\r\n" : "\n");
  }
  bytes += "abcd abc";  // the last line has no line feed
  for (const std::size_t block : k_block_sizes) {
    MemorySource by_next(bytes);
    const auto expected = marked_by_next(by_next, block, k_set);
    ASSERT_GT(expected.first.size(), 100u);
    MemorySource by_for_each(bytes);
    EXPECT_EQ(marked_by_for_each<4>(by_for_each, block, k_set), expected) << "block " << block;
  }
  for (const std::vector<std::size_t>& pattern : uneven_patterns()) {
    UnevenSource by_next(bytes, pattern);
    const auto expected = marked_by_next(by_next, 4096, k_set);
    UnevenSource by_for_each(bytes, pattern);
    EXPECT_EQ(marked_by_for_each<4>(by_for_each, 4096, k_set), expected)
        << "reads of " << ::testing::PrintToString(pattern);
  }
  // A line feed at each place of the first words, read in a short read
  // and then a long one: the bits past what the reader holds, which its
  // loop may use while it has read little, are then those of text.
  for (std::size_t at = 60; at < 330; ++at) {
    const std::string text = "abc" + std::string(at - 3, 'x') + "\nabc yy\n" + std::string(50, 'z');
    for (const std::size_t first : {1, 10, 70}) {
      UnevenSource by_next(text, {first, 4000});
      const auto expected = marked_by_next(by_next, 4096, k_set);
      UnevenSource by_for_each(text, {first, 4000});
      EXPECT_EQ(marked_by_for_each<4>(by_for_each, 4096, k_set), expected)
          << "line feed at " << at << ", first read " << first;
    }
  }
  MemorySource source(bytes);
  PieceReader reader(source, 64, &k_set);
  EXPECT_THROW(reader.for_each_marked<5>([](std::string_view, const PieceMarks&, std::int64_t) {}),
               std::logic_error);
}

TEST(PieceReader, MixedTextIsReadAlikeWithEveryBlockSize) {
  // Lines of every length from 0 to 250, some with CR LF, some with a CR
  // inside, NUL and high bytes in between, and a 0x1A near the end.
  std::string bytes;
  for (int i = 0; i <= 250; ++i) {
    std::string line;
    for (int k = 0; k < i; ++k) line.push_back(static_cast<char>("abc\0\xE9xyz"[(i + k) % 8]));
    if (i % 5 == 0 && !line.empty()) line.insert(line.size() / 2, "\r");
    bytes += line + (i % 3 == 0 ? "\r\n" : "\n");
  }
  bytes +=
      "tail\x1A"
      "after the end\n";

  const Pieces reference = read_pieces(bytes, k_default_block_size);
  ASSERT_GT(reference.size(), 251u);
  EXPECT_EQ(reference.back(), "tail");
  for (const std::string& piece : reference) {
    EXPECT_LE(piece.size(), k_piece_length);
    EXPECT_EQ(piece.find('\r'), std::string::npos);
    const std::size_t newline = piece.find('\n');
    EXPECT_TRUE(newline == std::string::npos || newline == piece.size() - 1);
  }
  for (std::size_t block : k_block_sizes) {
    EXPECT_EQ(read_pieces(bytes, block), reference) << "block " << block;
  }
}

// Delivers some bytes, then fails.
class FailingSource : public ByteSource {
 public:
  explicit FailingSource(std::string_view first) : first_(first) {}
  std::size_t read(char* buffer, std::size_t size) override {
    if (first_.empty()) throw ReadFailure("device error");
    const std::size_t n = std::min(size, first_.size());
    std::copy_n(first_.data(), n, buffer);
    first_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view first_;
};

TEST(PieceReader, ReadFailurePropagates) {
  for (std::string_view first : {"", "ab\ncd\n", "partial"}) {
    FailingSource source(first);
    PieceReader reader(source, 16);
    std::string_view piece;
    EXPECT_THROW(
        {
          while (reader.next(piece)) {
          }
        },
        ReadFailure)
        << "after \"" << first << "\"";
  }
}

// Carriage returns are removed a vector at a time; runs of them, CRs at
// vector and block edges and CRs far from any line feed must all go, and
// nothing else may move. The reference splits the text with CRs filtered
// out beforehand.
TEST(PieceReader, CarriageReturnsVanishWherever) {
  std::mt19937 random(7);
  std::string bytes;
  while (bytes.size() < 100000) {
    const auto roll = random() % 10;
    if (roll < 3) {
      bytes += std::string(1 + random() % 3, '\r');
    } else if (roll < 5) {
      bytes += "\r\n";
    } else if (roll < 6) {
      bytes += '\n';
    } else {
      bytes += std::string(1 + random() % 90, static_cast<char>('a' + random() % 26));
    }
  }
  std::string filtered = bytes;
  std::erase(filtered, '\r');
  const Pieces expected = read_pieces(filtered, k_default_block_size);
  for (std::size_t block : {1, 31, 32, 33, 64, 65, 97, 4096, 65536}) {
    SCOPED_TRACE(block);
    EXPECT_EQ(read_pieces(bytes, block), expected);
  }
}

// The pieces of DOS text worked out plainly: the bytes before the first
// 0x1A, without CRs, cut after each line feed and after 80 bytes.
Pieces plain_pieces(std::string_view bytes) {
  std::string text(bytes.substr(0, bytes.find('\x1A')));
  std::erase(text, '\r');
  Pieces pieces;
  std::string piece;
  for (const char c : text) {
    piece.push_back(c);
    if (c == '\n' || piece.size() == k_piece_length) pieces.push_back(std::exchange(piece, {}));
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

// A 0x1A at every place of CR LF text that spans several blocks ends the
// text there: in a block before CRs were met, in the block that meets the
// first, and in the blocks after it, whose CRs go before the 0x1A is
// looked for.
TEST(PieceReader, AnEndMarkAnywhereInCrLfText) {
  std::string text = "first line, no cr\nsecond\n";
  for (int i = 0; text.size() < 700; ++i) {
    text += std::string(static_cast<std::size_t>(i % 9), static_cast<char>('a' + i % 26));
    text += i % 4 == 0 ? "\r\r\n" : (i % 7 == 0 ? "\r\nx\ry" : "\r\n");
  }
  for (const std::size_t block : {64, 100, 257}) {
    for (std::size_t at = 0; at <= text.size(); ++at) {
      std::string bytes = text;
      bytes.insert(at,
                   "\x1A"
                   "after\r\n");
      MemorySource source(bytes);
      PieceReader reader(source, block);
      Pieces pieces;
      std::string_view piece;
      while (reader.next(piece)) pieces.emplace_back(piece);
      ASSERT_EQ(pieces, plain_pieces(bytes)) << "block " << block << ", 0x1a at " << at;
      ASSERT_TRUE(reader.met_end_mark()) << "block " << block << ", 0x1a at " << at;
    }
  }
}

}  // namespace
}  // namespace tavrin
