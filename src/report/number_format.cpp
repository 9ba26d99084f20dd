#include "report/number_format.h"

#include <array>
#include <charconv>
#include <cmath>

namespace tavrin {

namespace {

constexpr int k_significant = 18;

// Room for any double in fixed form with a few decimals: 309 integer
// digits, a sign, a point and the decimals.
using Buffer = std::array<char, 400>;

// The plain decimal form: integer digits, then a point and the fraction
// digits up to the last nonzero one, if any.
std::string plain_decimal(double value) {
  if (value == 0.0) return "0";
  // d.ddddddddddddddddde±x: 18 significant digits, rounded from the
  // double's exact value.
  Buffer buffer;
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                 std::chars_format::scientific, k_significant - 1)
                       .ptr;
  std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  std::string sign;
  if (text.front() == '-') {
    sign = "-";
    text.remove_prefix(1);
  }
  const std::size_t e = text.find('e');
  const char* exponent_from = text.data() + e + 1;
  if (*exponent_from == '+') ++exponent_from;
  int exponent = 0;
  std::from_chars(exponent_from, text.data() + text.size(), exponent);
  std::string digits = std::string(text.substr(0, 1)) + std::string(text.substr(2, e - 2));

  std::string whole;
  std::string fraction;
  if (exponent >= 0) {
    const auto whole_digits = static_cast<std::size_t>(exponent) + 1;
    if (whole_digits >= digits.size()) {
      whole = digits + std::string(whole_digits - digits.size(), '0');
    } else {
      whole = digits.substr(0, whole_digits);
      fraction = digits.substr(whole_digits);
    }
  } else {
    whole = "0";
    fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return sign + whole + (fraction.empty() ? "" : "." + fraction);
}

}  // namespace

std::string render_number(double value) {
  if (!std::isfinite(value)) return fixed_point(value, 6);
  const std::string plain = plain_decimal(value);
  const std::size_t point = plain.find('.');
  const std::string whole = plain.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : plain.substr(point);

  std::string grouped;
  std::size_t digits_left = whole.size();
  for (char c : whole) {
    grouped.push_back(c);
    --digits_left;
    if (digits_left > 0 && digits_left % 3 == 0 && c != '-') grouped.push_back(',');
  }
  return grouped + fraction;
}

std::string fixed_point(double value, int decimals) {
  // A NaN's sign depends on the processor that made it, so none is shown.
  if (std::isnan(value)) return "nan";
  Buffer buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, decimals);
  return std::string(buffer.data(), result.ptr);
}

std::string round_trip_number(double value) {
  std::string text;
  append_round_trip_number(text, value);
  return text;
}

void append_round_trip_number(std::string& text, double value) {
  if (std::isnan(value)) {
    text += "nan";
    return;
  }
  // A whole number below 2^53 reads back from its integer's digits, and
  // from no shorter text, nor any other of that length (each integer
  // there is a double of its own): the digits of an integer, made several
  // times faster than those of a double. Not -0, which keeps its sign.
  constexpr double k_exact = 9007199254740992.0;  // 2^53
  if (std::fabs(value) < k_exact && value == std::trunc(value) &&
      (value != 0.0 || !std::signbit(value))) {
    std::array<char, 24> digits;
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(),
                                   static_cast<std::int64_t>(value))
                         .ptr;
    text.append(digits.data(), end);
    return;
  }
  Buffer buffer;
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  text.append(buffer.data(), result.ptr);
}

std::string zero_padded(std::int64_t value, std::size_t width) {
  std::array<char, 24> buffer;
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  std::string text(buffer.data(), end);
  const std::size_t sign = value < 0 ? 1 : 0;
  if (text.size() < width) text.insert(sign, width - text.size(), '0');
  return text;
}

}  // namespace tavrin
