// The fields the log reader takes from a piece of a counted line: the node
// name at column 27 and the amounts after their markers.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/ascii.h"

namespace tavrin {

// A node name's characters, looked up for every byte rather than tested.
inline constexpr auto k_name_chars = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[static_cast<std::size_t>(c)] = is_letter_or_digit(static_cast<char>(c));
  return table;
}();

inline constexpr std::size_t k_name_column = 27;
inline constexpr std::size_t k_name_length = 8;

// How many of the bytes of `field` (the first lowest) are ASCII letters or
// digits before the first that is not, the eight tested at once. Each byte
// is range-tested on its low seven bits, where adding to it carries into
// no other byte; a byte with its high bit set is none of them.
inline std::size_t name_run_length(std::uint64_t field) {
  constexpr std::uint64_t k_ones = 0x0101010101010101u;
  constexpr std::uint64_t k_high = 0x80 * k_ones;
  const std::uint64_t low = field & ~k_high;
  // (x + 0x80 - first) has its high bit set from `first` on; (x + 0x7F -
  // last) past `last`. Or-ing in 0x20 makes upper-case letters lower case.
  auto in_range = [](std::uint64_t x, unsigned first, unsigned last) {
    return (x + (0x80 - first) * k_ones) & ~(x + (0x7F - last) * k_ones);
  };
  const std::uint64_t kept =
      (in_range(low, '0', '9') | in_range(low | 0x20 * k_ones, 'a', 'z')) & ~field & k_high;
  const std::uint64_t stop = ~kept & k_high;
  return stop == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(stop)) / 8;
}

// The 8 bytes of a piece from `at` on as one word, the first lowest.
inline std::uint64_t field_word(std::string_view piece, std::size_t at) {
  std::uint64_t word;
  std::memcpy(&word, piece.data() + at, sizeof word);
  return word;
}

// The run of ASCII letters and digits among the 8 characters from column
// 27. Inline: the event scanner takes one from every packet-received line.
inline std::string_view node_name_from_line(std::string_view piece) {
  if (piece.size() <= k_name_column) return {};
  if (std::endian::native == std::endian::little && piece.size() >= k_name_column + k_name_length) {
    return piece.substr(k_name_column, name_run_length(field_word(piece, k_name_column)));
  }
  const std::string_view field = piece.substr(k_name_column, k_name_length);
  std::size_t n = 0;
  while (n < field.size() && k_name_chars[static_cast<unsigned char>(field[n])]) ++n;
  return field.substr(0, n);
}

// The amounts of the three packet lines: the number after the first " : "
// of a packet-received line, "ted (" of a packet-created one, "ent (" of a
// packet-sent one. The number is digits with at most one point, the first
// digit or point after the marker's start beginning it, read as the nearest
// double; 0 when there is no marker or no number.
double received_amount(std::string_view piece);
double created_amount(std::string_view piece);
double sent_amount(std::string_view piece);

}  // namespace tavrin
