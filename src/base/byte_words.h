// Eight bytes of text as one 64-bit word, for the readers' tests of eight
// bytes at a time and for node names kept as words. The first byte is
// always the word's lowest, so that the word arithmetic holds on any
// processor.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tavrin {

namespace byte_words_detail {

// A word in memory's order turned to the first byte lowest, and back: the
// same word on a little-endian processor.
constexpr std::uint64_t first_lowest(std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t turned = 0;
    for (int i = 0; i < 8; ++i, word >>= 8) turned = (turned << 8) | (word & 0xFF);
    return turned;
  }
  return word;
}

}  // namespace byte_words_detail

// The eight bytes at `p`, the first lowest.
inline std::uint64_t load_word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return byte_words_detail::first_lowest(word);
}

// Writes the eight bytes of `word` at `p`, the lowest first: what
// load_word() reads back.
inline void store_word(char* p, std::uint64_t word) {
  word = byte_words_detail::first_lowest(word);
  std::memcpy(p, &word, sizeof word);
}

// A text of at most eight bytes (a longer one gives its first eight) as
// load_word() would read it, zeros past its end: a node name as a word.
inline std::uint64_t packed_text(std::string_view text) {
  char bytes[8] = {};
  if (!text.empty()) std::memcpy(bytes, text.data(), text.size() < 8 ? text.size() : 8);
  return load_word(bytes);
}

// The first eight bytes of `text` as load_word() gives them, zeros past
// its end; for words known when the program is built.
constexpr std::uint64_t text_word(std::string_view text) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < text.size() && i < 8; ++i)
    word |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
  return word;
}

// The high bit of each byte of `t`, a word of bytes less '0', set where
// the byte was no digit: a byte below 0x80 plus 0x76 sets its high bit
// where it is 10 or more and carries into no other; one of 0x80 or more
// has it set already (and may carry into the next, whose bit then says
// nothing: only the first byte that is no digit can be relied on).
constexpr std::uint64_t non_digit_bytes(std::uint64_t t) {
  return (t | (t + 0x7676767676767676u)) & 0x8080808080808080u;
}

// Eight copies of the byte `c`.
constexpr std::uint64_t byte_copies(char c) {
  return 0x0101010101010101u * static_cast<unsigned char>(c);
}

// The high bits of the bytes of a word.
inline constexpr std::uint64_t k_high_bits = 0x8080808080808080u;

// A word whose high bits, and only those, say where `t` has zero bytes:
// set in each byte that is zero and perhaps in bytes after one that is (a
// borrow), so that `zero_byte_bits(t) & k_high_bits` is nonzero exactly
// when some byte is, and `zero_byte_bits(word ^ byte_copies(c))` finds `c`.
// The high bits are left to the caller to take, once for several words.
constexpr std::uint64_t zero_byte_bits(std::uint64_t t) { return (t - 0x0101010101010101u) & ~t; }

}  // namespace tavrin
