#include "report/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tavrin {

namespace {

constexpr int k_significant = 18;

// The plain decimal form: integer digits, then a point and the fraction
// digits up to the last nonzero one, if any.
std::string plain_decimal(double value) {
  if (value == 0.0) return "0";
  // "%.17e" is d.ddddddddddddddddde±x: 18 significant digits, rounded from
  // the double's exact value.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*e", k_significant - 1, value);
  std::string text = buffer;
  std::string sign;
  if (text[0] == '-') {
    sign = "-";
    text.erase(0, 1);
  }
  const std::size_t e = text.find('e');
  const int exponent = std::atoi(text.c_str() + e + 1);
  std::string digits = text.substr(0, 1) + text.substr(2, e - 2);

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
  if (!std::isfinite(value)) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return buffer;
  }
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

}  // namespace tavrin
