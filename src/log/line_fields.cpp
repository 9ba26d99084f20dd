#include "log/line_fields.h"

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/ascii.h"

namespace tavrin {

namespace {

// A marker that an amount follows, with what its search needs to know.
struct AmountMarker {
  std::string_view text;
  std::size_t pivot;  // the place of its first punctuation byte, else 0
  std::size_t lead;  // how many of its first bytes are neither digits nor points
};

constexpr AmountMarker amount_marker(std::string_view text) {
  AmountMarker m{text, 0, 0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ' ' && !is_letter_or_digit(text[i])) {
      m.pivot = i;
      break;
    }
  }
  while (m.lead < text.size() && !is_digit(text[m.lead]) && text[m.lead] != '.') ++m.lead;
  return m;
}

constexpr AmountMarker k_received_marker = amount_marker(" : ");
constexpr AmountMarker k_created_marker = amount_marker("ted (");
constexpr AmountMarker k_sent_marker = amount_marker("ent (");

// Where `piece` holds `marker` at `start`, byte for byte.
bool marker_at(std::string_view piece, std::size_t start, std::string_view marker) {
  if (start + marker.size() > piece.size()) return false;
  for (std::size_t k = 0; k < marker.size(); ++k) {
    if (piece[start + k] != marker[k]) return false;
  }
  return true;
}

// The first occurrence of `marker` in `piece`. The search runs on the
// marker's first punctuation byte, which is rare in a log line, rather than
// on its first byte, which is often a blank; every occurrence has that byte
// at the same place, so the first verified one is the first occurrence.
std::size_t find_marker(std::string_view piece, const AmountMarker& m) {
  const std::string_view marker = m.text;
  const std::size_t pivot = m.pivot;
  const char* p = piece.data();
  const std::size_t n = piece.size();
  const char wanted = marker[pivot];
  for (std::size_t i = pivot; i < n;) {
    const void* hit = std::memchr(p + i, wanted, n - i);
    if (hit == nullptr) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - p);
    if (marker_at(piece, at - pivot, marker)) return at - pivot;
    i = at + 1;
  }
  return std::string_view::npos;
}

// How many of the bytes of `chunk` (the first lowest) are digits before
// the first that is not, with their value in `value`. The eight bytes are
// tested and converted at once: a digit is a byte whose high nibble is 3
// and low nibble below 10.
std::size_t leading_digits(std::uint64_t chunk, std::uint64_t& value) {
  const std::uint64_t t = chunk ^ 0x3030303030303030ULL;
  const std::uint64_t low = t & 0x0F0F0F0F0F0F0F0FULL;
  const std::uint64_t not_digit =
      (t & 0xF0F0F0F0F0F0F0F0ULL) | ((low + 0x0606060606060606ULL) & 0x1010101010101010ULL);
  const std::size_t n =
      not_digit == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(not_digit)) / 8;
  if (n == 0) {
    value = 0;
    return 0;
  }
  // The n digits moved to the top bytes, zeros in front of them, then
  // pairs, quads and octets of digits combined.
  std::uint64_t v = low << (8 * (8 - n));
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFULL;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFULL;
  v = (v * 10000 + (v >> 32)) & 0x00000000FFFFFFFFULL;
  value = v;
  return n;
}

std::uint64_t load_word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The bytes of `piece` from `at` on, at most 8, the first lowest and zero
// bytes past the piece's end; `piece` has at least 8 bytes. Near the end,
// the piece's last word is loaded and shifted, so that no byte past the
// piece is read.
std::uint64_t chunk_at(std::string_view piece, std::size_t at) {
  const std::size_t left = piece.size() - at;
  if (left >= 8) return load_word(piece.data() + at);
  // (x >> 8 * (7 - left)) >> 8 is x >> 8 * (8 - left), and 0 when none is left.
  return (load_word(piece.data() + piece.size() - 8) >> (8 * (7 - left))) >> 8;
}

// The double nearest to `number` (digits, with at most one point among
// them), ties to even: the value every system reads from the same log.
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

// The amount after the first occurrence of `marker` in `piece`; each of
// the three entry points has its own copy, for its marker.
double amount_after(std::string_view piece, const AmountMarker& marker) {
  const std::size_t at = find_marker(piece, marker);
  if (at == std::string_view::npos) return 0.0;
  // The number begins at the first digit or point from the marker's start;
  // the marker's own leading bytes are known to be neither.
  std::size_t i = at + marker.lead;
  while (i < piece.size() && !is_digit(piece[i]) && piece[i] != '.') ++i;

  const std::size_t start = i;
  std::uint64_t whole = 0;
  // Up to eight digits at once, the usual size of an amount; the rest, if
  // any, one by one.
  if (std::endian::native == std::endian::little && piece.size() >= 8) {
    i += leading_digits(chunk_at(piece, i), whole);
  }
  while (i < piece.size() && is_digit(piece[i])) {
    whole = whole * 10 + static_cast<unsigned>(piece[i] - '0');
    ++i;
  }
  const std::size_t whole_digits = i - start;
  std::size_t end = i;
  if (i < piece.size() && piece[i] == '.') {
    ++i;
    while (i < piece.size() && is_digit(piece[i])) ++i;
    if (i > end + 1) end = i;  // a point with digits after it
  }
  if (end == start) return 0.0;  // no digit at all
  if (end == start + whole_digits && whole_digits <= 19) return static_cast<double>(whole);
  return decimal_value(piece.substr(start, end - start));
}

}  // namespace

double received_amount(std::string_view piece) { return amount_after(piece, k_received_marker); }
double created_amount(std::string_view piece) { return amount_after(piece, k_created_marker); }
double sent_amount(std::string_view piece) { return amount_after(piece, k_sent_marker); }

}  // namespace tavrin
