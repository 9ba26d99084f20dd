// The fields the log reader takes from a piece of a counted line: the node
// name at column 27 and the amounts after their markers.
#pragma once

#include <array>
#include <cstddef>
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

// The run of ASCII letters and digits among the 8 characters from column
// 27. Inline: the event scanner takes one from every packet-received line.
inline std::string_view node_name_from_line(std::string_view piece) {
  constexpr std::size_t k_name_column = 27;
  constexpr std::size_t k_name_length = 8;
  if (piece.size() <= k_name_column) return {};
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
