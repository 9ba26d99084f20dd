#include "dostext/scan_kernels.h"

#include "dostext/kernel_form_choice.h"
#include "dostext/piece_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace tavrin {
namespace {

TEST(ScanKernels, FormsOfThisMachine) {
  const auto forms = available_kernel_forms();
  ASSERT_FALSE(forms.empty());
  EXPECT_EQ(forms.front(), KernelForm::Scalar);
  EXPECT_EQ(kernel_form(), forms.back());  // the best is chosen on first use
  std::cout << "kernel forms on this machine:";
  for (const KernelForm form : forms) std::cout << ' ' << name_of(form);
  std::cout << '\n';

  for (const KernelForm form : {KernelForm::Scalar, KernelForm::Sse2, KernelForm::Avx2,
                                KernelForm::Avx512, KernelForm::Neon}) {
    const bool available = std::find(forms.begin(), forms.end(), form) != forms.end();
    const KernelForm before = kernel_form();
    EXPECT_EQ(select_kernel_form(form), available) << name_of(form);
    EXPECT_EQ(kernel_form(), available ? form : before) << name_of(form);
    ASSERT_TRUE(select_kernel_form(before));
  }
}

// --- copy_without_cr ----------------------------------------------------------

struct Copied {
  std::size_t count;
  std::string bytes;
  bool operator==(const Copied&) const = default;
};

constexpr char k_guard = '\x5A';

// Copies `text` from `in_at` bytes into an input buffer to `out_at` bytes
// into an output buffer (out_at <= in_at, as the kernel requires), and
// checks that nothing was written past where the input ends. The input
// buffer ends where the text does, so that the sanitizers' build reports a
// read at or past its end.
Copied copy_at(const std::string& text, std::size_t in_at, std::size_t out_at) {
  std::vector<char> in(in_at + text.size(), '#');
  std::copy(text.begin(), text.end(), in.begin() + static_cast<std::ptrdiff_t>(in_at));
  std::string out(in.size() + 64, k_guard);
  const std::size_t count =
      copy_without_cr(in.data() + in_at, in.data() + in.size(), out.data() + out_at);
  EXPECT_LE(count, text.size());
  EXPECT_EQ(out.substr(0, out_at), std::string(out_at, k_guard)) << "written before the output";
  EXPECT_EQ(out.substr(in.size()), std::string(64, k_guard)) << "written past the input's end";
  return {count, out.substr(out_at, std::min(count, text.size()))};
}

void expect_same_copy(const std::string& text, const std::string& what) {
  std::string expected;
  for (const char c : text) {
    if (c != '\r') expected += c;
  }
  for_each_form([&] {
    for (const auto& [in_at, out_at] :
         {std::pair<std::size_t, std::size_t>{0, 0}, {1, 0}, {5, 3}, {17, 16}}) {
      const Copied got = copy_at(text, in_at, out_at);
      ASSERT_EQ(got, (Copied{expected.size(), expected}))
          << what << ", length " << text.size() << ", in at " << in_at << ", out at " << out_at;
    }
  });
}

// `length` bytes of every value but CR in turn, from the `from`th on, so
// that a byte kept in the wrong place, twice or not at all shows.
std::string distinct_bytes(std::size_t length, std::size_t from = 0) {
  std::string text;
  for (std::size_t i = from; text.size() < length; ++i) {
    if (const char c = static_cast<char>(i * 37 + 11); c != '\r') text += c;
  }
  return text;
}

TEST(ScanKernels, CopyWithoutCrAtEveryPlace) {
  // One CR, and runs of CRs, at every position of texts that span several
  // vectors of every width, and several 64-byte steps, among bytes that
  // differ.
  for (std::size_t length : {1, 15, 16, 17, 31, 32, 33, 64, 65, 100, 128, 129, 130, 193, 260}) {
    for (std::size_t at = 0; at < length; ++at) {
      for (std::size_t run : {1, 2, 3, 16, 33}) {
        std::string text = distinct_bytes(length);
        for (std::size_t k = at; k < std::min(length, at + run); ++k) text[k] = '\r';
        expect_same_copy(text, "CR run of " + std::to_string(run) + " at " + std::to_string(at));
      }
    }
  }
}

TEST(ScanKernels, CopyWithoutCrOfTwoCrsAtEveryPairOfPlaces) {
  // Two CRs in one vector or one 64-byte step, or one on each side of a
  // step's end (each in-at moves the steps against the text), between
  // bytes that differ, and a third CR at a fixed place after them.
  const std::string text = distinct_bytes(300);
  for (std::size_t first = 0; first < 160; ++first) {
    for (std::size_t second = first + 1; second < 160; ++second) {
      std::string crs = text;
      crs[first] = '\r';
      crs[second] = '\r';
      crs[200] = '\r';
      expect_same_copy(crs, "CRs at " + std::to_string(first) + " and " + std::to_string(second));
    }
  }
}

TEST(ScanKernels, CopyWithoutCrOfEveryLengthNearTheSteps) {
  // Every length through three 64-byte steps and the vector and byte steps
  // after them: no CR, only CRs, a CR at each end, CRs at every other byte.
  for (std::size_t length = 0; length <= 260; ++length) {
    const std::string plain = distinct_bytes(length);
    expect_same_copy(plain, "no CR");
    expect_same_copy(std::string(length, '\r'), "only CRs");
    if (length == 0) continue;
    std::string ends = plain;
    ends.front() = '\r';
    ends.back() = '\r';
    expect_same_copy(ends, "a CR at each end");
    std::string alternate = plain;
    for (std::size_t i = 0; i < length; i += 2) alternate[i] = '\r';
    expect_same_copy(alternate, "every other byte a CR");
  }
}

TEST(ScanKernels, CopyWithoutCrOfCrLfLinesOfEveryLength) {
  // CR LF lines of one length each, blank lines among them or not, so that
  // the line ends fall at every place of the steps; the usual text.
  for (std::size_t line = 0; line <= 140; ++line) {
    for (const bool blank_lines : {false, true}) {
      std::string text;
      std::size_t n = 0;
      while (text.size() < 420) {
        text += distinct_bytes(line, 7 * n) + "\r\n";
        if (blank_lines && n % 4 == 1) text += "\r\n";
        ++n;
      }
      expect_same_copy(text, "lines of " + std::to_string(line) +
                                 (blank_lines ? " bytes, with blank lines" : " bytes"));
    }
  }
}

TEST(ScanKernels, CopyWithoutCrOfRandomText) {
  std::mt19937 random(1101);
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
  expect_same_copy(every_byte + every_byte, "all 256 byte values");
  expect_same_copy(std::string(200, '\r'), "only CRs");
  // Texts of every length to 200 with CRs sparse (CR LF lines), dense and
  // in runs, among every byte value.
  for (std::size_t length = 0; length <= 200; ++length) {
    for (const unsigned per_cr : {1000u, 40u, 8u, 2u}) {
      std::string text;
      while (text.size() < length) {
        const auto pick = random() % per_cr;
        if (pick == 0) {
          text += std::string(1 + random() % 3, '\r');
        } else if (pick == 1) {
          text += "\r\n";
        } else {
          text += static_cast<char>(random() % 256);
        }
      }
      text.resize(length);
      expect_same_copy(text, "random, one CR in " + std::to_string(per_cr));
    }
  }
}

// --- scan_block ---------------------------------------------------------------

struct Scanned {
  std::vector<std::uint64_t> newlines;
  std::vector<std::uint64_t> marks;
  bool special;  // what the checked scan says of CR and 0x1A
  bool operator==(const Scanned&) const = default;
};

constexpr std::uint64_t k_guard_word = 0x5A5A5A5A5A5A5A5Au;

// Scans the first `n` bytes of `text`, which holds at least the bytes the
// scan may read, checking that no word past the block's is written.
Scanned scan_of(const std::string& text, std::size_t n, const MarkSet* set) {
  const std::size_t words = (n + 63) / 64;
  std::vector<std::uint64_t> newlines(words + 1, k_guard_word);
  std::vector<std::uint64_t> marks(words + 1, k_guard_word);
  scan_block(text.data(), n, newlines.data(), marks.data(), set);
  // The checked scan gives the same bits.
  std::vector<std::uint64_t> checked_newlines(words + 1, k_guard_word);
  std::vector<std::uint64_t> checked_marks(words + 1, k_guard_word);
  const bool special =
      scan_block_checked(text.data(), n, checked_newlines.data(), checked_marks.data(), set);
  EXPECT_EQ(checked_newlines, newlines);
  EXPECT_EQ(checked_marks, marks);
  EXPECT_EQ(newlines.back(), k_guard_word);
  EXPECT_EQ(marks.back(), k_guard_word);
  newlines.pop_back();
  marks.pop_back();
  return {newlines, marks, special};
}

void expect_same_scan(const std::string& text, std::size_t n, const MarkSet* set,
                      const std::string& what) {
  ASSERT_TRUE(select_kernel_form(KernelForm::Scalar));
  const Scanned expected = scan_of(text, n, set);
  for_each_form([&] { ASSERT_EQ(scan_of(text, n, set), expected) << what << ", n " << n; });
}

// Text of `length` bytes, then room for the scan's reads past the block.
std::string padded(std::string text, std::size_t reach) {
  text.resize((text.size() + 63) / 64 * 64 + 64 + reach, '\n');
  return text;
}

TEST(ScanKernels, ScanBlockFindsLineFeedsAndPairs) {
  // The scalar form, checked against the bits by hand: both pairs, at the
  // ends of words and across them, and nothing past the block.
  std::string text(128, '.');
  text[0] = '\n';
  text[63] = '\n';
  text[64] = '\n';
  text[10] = 'S';  // pair 0 at 10
  text[17] = ' ';
  text[62] = 'P';  // pair 1 at 62, across the words
  text[68] = ' ';
  text[70] = 'S';  // the first byte only
  text[77] = 'x';
  const std::vector<BytePair> pairs = {{'S', 7, ' '}, {'P', 6, ' '}};
  const MarkSet set = {pairs.data(), pairs.size(), 15};
  const std::string bytes = padded(text, 7);
  for_each_form([&] {
    const Scanned got = scan_of(bytes, 128, &set);
    EXPECT_EQ(got.newlines, (std::vector<std::uint64_t>{1 | std::uint64_t{1} << 63, 1}));
    EXPECT_EQ(got.marks,
              (std::vector<std::uint64_t>{std::uint64_t{1} << 10 | std::uint64_t{1} << 62, 0}));
    EXPECT_FALSE(got.special);
    const Scanned unmarked = scan_of(bytes, 128, nullptr);
    EXPECT_EQ(unmarked.newlines, got.newlines);
    EXPECT_EQ(unmarked.marks, (std::vector<std::uint64_t>{0, 0}));
  });
}

TEST(ScanKernels, CheckedScanFindsCrAndEndMarkInTheWholeWords) {
  // A CR or a 0x1A anywhere in the words of the block is found, one past
  // them is not; the bits stay those of the unchecked scan.
  const std::string text = padded(std::string(100, 'a') + "\n", 0);
  for_each_form([&] {
    for (const char special : {'\r', '\x1A'}) {
      for (std::size_t at = 0; at < 192; ++at) {
        std::string bytes = text;
        bytes[at] = special;
        EXPECT_EQ(scan_of(bytes, 101, nullptr).special, at < 128) << int{special} << " at " << at;
      }
    }
  });
}

TEST(ScanKernels, ScanBlockOfRandomText) {
  std::mt19937 random(1102);
  // Pairs from none to more than the vector forms take (those go the scalar
  // way), with offsets from 0 to 79, across vector and word ends.
  const std::vector<std::vector<BytePair>> sets = {
      {},
      {{'S', 7, ' '}},
      {{'S', 7, ' '}, {'P', 6, ' '}},
      {{'a', 1, 'b'}, {'\n', 16, '\n'}, {'\0', 31, '\xFF'}},
      {{'a', 0, 'a'}, {'b', 33, 'a'}, {'\xFF', 63, 'b'}, {'c', 64, 'c'}},
      {{'a', 79, 'a'}, {'b', 65, 'c'}, {'c', 32, 'a'}, {'\x80', 17, 'b'}, {'S', 7, ' '}},
  };
  const std::string alphabet = "abcSP \n\r\x80\xFF";
  for (const auto& pairs : sets) {
    std::size_t reach = 0;
    for (const BytePair& pair : pairs) reach = std::max<std::size_t>(reach, pair.offset);
    const MarkSet set = {pairs.data(), pairs.size(), reach + 1};
    const std::string what = std::to_string(pairs.size()) + " pairs";
    for (std::size_t n = 0; n <= 200; ++n) {
      std::string text;
      for (std::size_t i = 0; i < n + 64 + reach; ++i) {
        text += random() % 4 == 0 ? static_cast<char>(random() % 256)
                                  : alphabet[random() % alphabet.size()];
      }
      expect_same_scan(padded(text, reach), n, &set, what);
    }
    std::string every_byte;
    for (int round = 0; round < 16; ++round) {
      for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b * 7 + round);
    }
    expect_same_scan(padded(every_byte, reach), every_byte.size(), &set,
                     what + ", all byte values");
  }
}

// --- the piece reader ---------------------------------------------------------

TEST(ScanKernels, PieceReaderGivesTheSamePiecesWithEveryForm) {
  // Log-like text with LF and CR LF lines, lines longer than a piece, runs
  // of CRs, and the pairs of a reader's set at random places.
  std::mt19937 random(1103);
  const std::vector<std::string> fragments = {"12/31/99  23:59  ",
                                              "Session Started",
                                              "Packet Received from",
                                              "S",
                                              "P",
                                              " ",
                                              "\n",
                                              "\r\n",
                                              "\r\r\n",
                                              "\r",
                                              std::string(90, 'x'),
                                              "Packet ",
                                              "Session ",
                                              "\xC4\xCD",
                                              std::string(1, '\0')};
  std::string text;
  while (text.size() < 300000) text += fragments[random() % fragments.size()];
  const std::vector<BytePair> pairs = {{'S', 7, ' '}, {'P', 6, ' '}};
  const MarkSet set = {pairs.data(), pairs.size(), 15};

  struct Piece {
    std::string text;
    std::uint64_t low, high;
    bool operator==(const Piece&) const = default;
  };
  auto read = [&](std::size_t block) {
    // Reads of 13 bytes for one block size; whole blocks, which the copy
    // takes 64 bytes a step, for the others.
    MemorySource source(text, block == 100 ? 13 : block);
    PieceReader reader(source, block, &set);
    std::vector<Piece> pieces;
    std::string_view piece;
    PieceMarks marks;
    while (reader.next(piece, marks)) pieces.push_back({std::string(piece), marks.low, marks.high});
    return pieces;
  };
  for (std::size_t block : {1, 64, 100, 4096, 65536}) {
    ASSERT_TRUE(select_kernel_form(KernelForm::Scalar));
    const std::vector<Piece> expected = read(block);
    ASSERT_GT(expected.size(), 5000u);
    for_each_form([&] { ASSERT_TRUE(read(block) == expected) << "block " << block; });
  }
}

}  // namespace
}  // namespace tavrin
