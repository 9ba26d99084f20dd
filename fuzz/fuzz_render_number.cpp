// render_number for any double, checked against rounding done here from the
// double's exact decimal expansion.
//
// Input: eight bytes; with a ninth byte whose bit 0 is set they are an
// unsigned 64-bit integer converted to double, otherwise the double's own
// bits.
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

constexpr int k_significant = 18;

// The value rounded to 18 significant digits, ties to even, in positional
// form without trailing zeros, with commas in its integer part.
std::string expected_text(double value) {
  if (value == 0.0) return "0";
  // A double's exact decimal expansion has at most 767 significant digits.
  static char buffer[1024];
  std::snprintf(buffer, sizeof buffer, "%.800e", value);
  std::string digits;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  }
  int exponent = std::atoi(p + 1);

  std::string kept = digits.substr(0, k_significant);
  const std::string dropped = digits.substr(k_significant);
  bool round_up = false;
  if (dropped[0] > '5') {
    round_up = true;
  } else if (dropped[0] == '5') {
    const bool beyond = dropped.find_first_not_of('0', 1) != std::string::npos;
    round_up = beyond || (kept.back() - '0') % 2 == 1;
  }
  if (round_up) {
    int i = k_significant - 1;
    while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
      kept.insert(kept.begin(), '1');
      kept.pop_back();
      ++exponent;
    } else {
      ++kept[static_cast<std::size_t>(i)];
    }
  }

  std::string whole;
  std::string fraction;
  if (exponent >= 0) {
    const auto whole_digits = static_cast<std::size_t>(exponent) + 1;
    if (whole_digits >= kept.size()) {
      whole = kept + std::string(whole_digits - kept.size(), '0');
    } else {
      whole = kept.substr(0, whole_digits);
      fraction = kept.substr(whole_digits);
    }
  } else {
    whole = "0";
    fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + kept;
  }
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();

  std::string grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(whole[i]);
  }
  return fraction.empty() ? grouped : grouped + "." + fraction;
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
  const double digit_unit = std::pow(10.0, std::floor(std::log10(value)) - (k_significant - 1));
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
  if (!std::isfinite(value) || value < 0.0) return 0;  // never reaches the report
  if (value > 0.0) check_form(text, value);
  const std::string expected = expected_text(value);
  if (text != expected) {
    std::fprintf(stderr, "value %.17g (%a): rendered \"%s\", expected \"%s\"\n", value, value,
                 text.c_str(), expected.c_str());
    tavrin::fuzz::fail("render_number rounds to 18 significant digits, ties to even");
  }
  return 0;
}
