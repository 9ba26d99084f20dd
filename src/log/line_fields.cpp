#include "log/line_fields.h"

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace tavrin {

namespace line_fields_detail {

double decimal_value(std::string_view number) {
  // With a point and at most 19 digits in all, the digits form an integer
  // m exactly. An m of 2^53 or less over a power of ten up to 10^19 is a
  // quotient of two doubles that hold their values exactly, and one
  // division rounds it correctly, unless the arithmetic runs in a wider
  // format and so rounds twice.
  constexpr std::uint64_t k_exact_limit = std::uint64_t{1} << 53;
  constexpr double k_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
  const std::size_t point = number.find('.');
  if (FLT_EVAL_METHOD == 0 && point != std::string_view::npos && number.size() <= 20) {
    std::uint64_t m = 0;
    for (const char c : number) {
      if (c != '.') m = m * 10 + static_cast<unsigned>(c - '0');
    }
    if (m <= k_exact_limit) return static_cast<double>(m) / k_powers[number.size() - 1 - point];
  }
  // Longer numbers, rare in a log: the C library's conversion, which rounds
  // correctly on the systems the program is built for (the program never
  // sets a locale, so the point is the decimal point). Past the range of a
  // double, which no piece of 80 characters can reach, it gives infinity or
  // zero.
  const std::string text(number);
  return std::strtod(text.c_str(), nullptr);
}

double searched_created_or_sent(std::string_view piece, bool sent) {
  return sent ? sent_amount(piece) : created_amount(piece);
}

}  // namespace line_fields_detail

}  // namespace tavrin
