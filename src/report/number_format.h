// Counts, byte figures, shares and clock fields as the report prints them.
// Every digit comes from the C++ library's own conversions, whose results
// the language fixes, so the report reads the same on every system.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <string>

namespace tavrin {

// The value rounded to 18 significant digits (exactly, ties to even), in
// positional form without trailing zeros, with a comma between every group
// of three digits of the integer part: 1234567.5 gives "1,234,567.5".
// Infinities and NaN read as fixed_point gives them.
std::string render_number(double value);

// The value with `decimals` digits after the point, rounded from its exact
// binary value, ties to even: fixed_point(0.125, 2) gives "0.12". An
// infinity reads "inf" or "-inf", a NaN "nan". `decimals` is 0 to 80.
std::string fixed_point(double value, int decimals);

// The value in positional form (no exponent) that reads back as the very
// same double: of the shortest such texts, the nearest to the value. So a
// whole number gives its exact integer (2^70 gives 1180591620717411303424)
// and 0.1 gives "0.1". Infinities read "inf" or "-inf", a NaN "nan".
std::string round_trip_number(double value);
// The same text appended to `text`, for the forms that print many numbers.
void append_round_trip_number(std::string& text, double value);

// A count's digits appended to `text`, as std::to_string gives them.
template <typename Integer>
void append_integer(std::string& text, Integer value) {
  std::array<char, 24> digits;
  text.append(digits.data(),
              std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr);
}

// The value in decimal with zeros between its sign and its digits up to
// `width` characters: zero_padded(7, 2) gives "07", zero_padded(123, 2)
// gives "123".
std::string zero_padded(std::int64_t value, std::size_t width);

}  // namespace tavrin
