// Eight bytes of text as one 64-bit word, for the readers' tests of eight
// bytes at a time. On a little-endian processor the first byte is the
// word's lowest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tavrin {

// The eight bytes at `p` as they stand in memory.
inline std::uint64_t load_word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The first eight bytes of `text` as load_word() gives them on a
// little-endian processor, zeros past its end.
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
