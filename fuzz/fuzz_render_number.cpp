// render_number for any double, checked against an oracle that works
// another way: it rounds the double's exact positional expansion (printf's
// %f, which is exact for every double) digit by digit, where the code
// under test rounds through the scientific form and places the point from
// the exponent.
//
// Input: eight bytes; with a ninth byte whose bit 0 is set they are an
// unsigned 64-bit integer converted to double, otherwise the double's own
// bits.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "report/number_format.h"

namespace {

using tavrin::fuzz::check;

constexpr std::size_t k_significant = 18;

// The magnitude rounded to 18 significant digits, ties to even, in
// positional form without trailing zeros, with commas in its integer part.
std::string expected_magnitude(double magnitude) {
  // 1074 fraction digits hold the smallest subnormal exactly; 309 integer
  // digits the largest double.
  static char buffer[1500];
  std::snprintf(buffer, sizeof buffer, "%.1080f", magnitude);
  std::string digits;
  std::size_t whole_digits = 0;
  for (const char* p = buffer; *p != '\0'; ++p) {
    if (*p == '.') {
      whole_digits = digits.size();
    } else {
      digits.push_back(*p);
    }
  }

  // Everything from the 19th significant digit on is dropped, rounding the
  // 18th half to even.
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return "0";
  const std::size_t cut = first + k_significant;
  if (cut < digits.size()) {
    const bool above_half =
        digits[cut] > '5' ||
        (digits[cut] == '5' && digits.find_first_not_of('0', cut + 1) != std::string::npos);
    const bool half = digits[cut] == '5' && !above_half;
    const bool up = above_half || (half && (digits[cut - 1] - '0') % 2 == 1);
    std::fill(digits.begin() + static_cast<std::ptrdiff_t>(cut), digits.end(), '0');
    std::size_t i = cut;
    while (up && i > 0) {
      --i;
      if (digits[i] != '9') {
        ++digits[i];
        break;
      }
      digits[i] = '0';
      if (i == 0) {
        digits.insert(digits.begin(), '1');
        ++whole_digits;
      }
    }
  }

  std::string whole = digits.substr(0, whole_digits);
  std::string fraction = digits.substr(whole_digits);
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  fraction.erase(fraction.find_last_not_of('0') + 1);

  std::string grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(whole[i]);
  }
  return fraction.empty() ? grouped : grouped + "." + fraction;
}

std::string expected_text(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const std::string magnitude = expected_magnitude(std::fabs(value));
  return value < 0 && magnitude != "0" ? "-" + magnitude : magnitude;
}

void check_form(const std::string& text, double value) {
  check(!text.empty(), "a number renders as some text");
  const std::size_t point = text.find('.');
  const std::size_t whole_end = point == std::string::npos ? text.size() : point;
  // Commas exactly between groups of three digits, counted from the point.
  for (std::size_t i = 0; i < whole_end; ++i) {
    const bool comma_place = (whole_end - i) % 4 == 0;
    check(comma_place ? text[i] == ',' : (text[i] >= '0' && text[i] <= '9'),
          "the integer part is digits grouped by commas");
  }
  check(text[0] != ',' && (whole_end == 1 || text[0] != '0'), "no leading comma or zero");
  if (point != std::string::npos) {
    check(point + 1 < text.size() && text.back() != '0', "no trailing point or zero");
    for (std::size_t i = point + 1; i < text.size(); ++i) {
      check(text[i] >= '0' && text[i] <= '9', "the fraction is digits only");
    }
  }
  if (value == std::floor(value) && value < 1e18) {
    check(point == std::string::npos, "a whole number has no point");
  }

  std::string plain;
  for (char c : text) {
    if (c != ',') plain.push_back(c);
  }
  const double back = std::strtod(plain.c_str(), nullptr);
  // 18 significant digits are within half a unit of the 18th digit, and the
  // read back adds at most half a unit in the last place.
  const double digit_unit =
      std::pow(10.0, std::floor(std::log10(value)) - static_cast<double>(k_significant - 1));
  const double tolerance = 0.5 * digit_unit * (1 + 1e-9) + std::fabs(value) * 0x1p-52;
  check(std::fabs(back - value) <= tolerance, "the text reads back within the 18-digit rounding");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t bytes[9] = {};
  std::memcpy(bytes, data, size < 9 ? size : 9);
  double value;
  if (size >= 9 && (bytes[8] & 1) != 0) {
    std::uint64_t whole;
    std::memcpy(&whole, bytes, sizeof whole);
    value = static_cast<double>(whole);
  } else {
    std::memcpy(&value, bytes, sizeof value);
  }

  const std::string text = tavrin::render_number(value);
  if (std::isfinite(value) && value > 0.0) check_form(text, value);
  const std::string expected = expected_text(value);
  if (text != expected) {
    std::fprintf(stderr, "value %.17g (%a): rendered \"%s\", expected \"%s\"\n", value, value,
                 text.c_str(), expected.c_str());
    tavrin::fuzz::fail("render_number rounds to 18 significant digits, ties to even");
  }
  return 0;
}
