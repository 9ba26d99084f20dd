// The fields the log reader takes from a piece of a counted line: the node
// name at column 27 and the amounts after their markers.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/ascii.h"
#include "base/byte_words.h"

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
  return load_word(piece.data() + at);
}

// The run of ASCII letters and digits among the 8 characters from column
// 27. Inline: the event scanner takes one from every packet-received line.
inline std::string_view node_name_from_line(std::string_view piece) {
  if (piece.size() <= k_name_column) return {};
  if (piece.size() >= k_name_column + k_name_length) {
    return piece.substr(k_name_column, name_run_length(field_word(piece, k_name_column)));
  }
  const std::string_view field = piece.substr(k_name_column, k_name_length);
  std::size_t n = 0;
  while (n < field.size() && k_name_chars[static_cast<unsigned char>(field[n])]) ++n;
  return field.substr(0, n);
}

// Whether the field of a packet-received line holds more than its name,
// the first `length` bytes from column 27: the byte after them is there
// and is not a blank, a tab or the line feed (as in O'BRIEN, RIVER-SD or
// NORTHWOODS, read as O, RIVER and NORTHWOO).
inline bool name_cut_short(std::string_view piece, std::size_t length) {
  const std::size_t after = k_name_column + length;
  if (after >= piece.size()) return false;
  const char c = piece[after];
  return c != ' ' && c != '\t' && c != '\n';
}
// What the field holds as written: from column 27 to the first blank, tab
// or line feed, at most 32 bytes of it.
inline std::string_view name_field_written(std::string_view piece) {
  if (piece.size() <= k_name_column) return {};
  const std::string_view field = piece.substr(k_name_column, 32);
  return field.substr(0, std::min(field.size(), field.find_first_of(" \t\n")));
}

// The amounts of the three packet lines: the number after the first " : "
// of a packet-received line, "ted (" of a packet-created one, "ent (" of a
// packet-sent one. The number is digits with at most one point, the first
// digit or point after the marker's start beginning it, read as the nearest
// double; 0 when there is no marker or no number.
// Inline: the event scanner takes one from every packet line.
inline double received_amount(std::string_view piece);
inline double created_amount(std::string_view piece);
inline double sent_amount(std::string_view piece);
// The same amount of a packet-created line, or with `sent` of a
// packet-sent one, whose keyword ("Packet Successfully Created", "Packet
// Successfully Sent") stands at `keyword_at`: one way for both, as the
// event scanner takes them.
inline double created_or_sent_amount(std::string_view piece, bool sent, std::size_t keyword_at);

namespace line_fields_detail {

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

inline constexpr AmountMarker k_received_marker = amount_marker(" : ");
inline constexpr AmountMarker k_created_marker = amount_marker("ted (");
inline constexpr AmountMarker k_sent_marker = amount_marker("ent (");

// Where `piece` holds `marker` at `start`, byte for byte. The marker's
// size is known where this is inlined, so the comparison is a word or two.
inline bool marker_at(std::string_view piece, std::size_t start, std::string_view marker) {
  if (start + marker.size() > piece.size()) return false;
  return std::memcmp(piece.data() + start, marker.data(), marker.size()) == 0;
}

// The first occurrence of `marker` in `piece`, where none starts before
// `from`. The search runs on the marker's first punctuation byte, which is
// rare in a log line, rather than on its first byte, which is often a
// blank; every occurrence has that byte at the same place, so the first
// verified one is the first occurrence.
inline std::size_t find_marker(std::string_view piece, const AmountMarker& m,
                               std::size_t from = 0) {
  const std::string_view marker = m.text;
  const std::size_t pivot = m.pivot;
  const char* p = piece.data();
  const std::size_t n = piece.size();
  const char wanted = marker[pivot];
  for (std::size_t i = from + pivot; i < n;) {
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
// tested and converted at once: a byte less '0' is a digit when it is
// below 10. Such a byte plus 0x76 sets no high bit and carries into no
// other; a byte of 0x80 or more has its high bit set already, and what its
// carry does to the bytes after it does not matter: only the first byte
// that is no digit is looked for.
inline std::size_t leading_digits(std::uint64_t chunk, std::uint64_t& value) {
  const std::uint64_t t = chunk ^ 0x3030303030303030ULL;
  const std::uint64_t not_digit = non_digit_bytes(t);
  const std::size_t n =
      not_digit == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(not_digit)) / 8;
  if (n == 0) {
    value = 0;
    return 0;
  }
  // The n digits moved to the top bytes, zeros in front of them, then
  // pairs, quads and octets of digits combined.
  std::uint64_t v = t << (8 * (8 - n));
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFULL;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFULL;
  v = (v * 10000 + (v >> 32)) & 0x00000000FFFFFFFFULL;
  value = v;
  return n;
}

// The bytes of `piece` from `at` on, at most 8, the first lowest and zero
// bytes past the piece's end; `piece` has at least 8 bytes. Near the end,
// the piece's last word is loaded and shifted, so that no byte past the
// piece is read.
inline std::uint64_t chunk_at(std::string_view piece, std::size_t at) {
  const std::size_t left = piece.size() - at;
  if (left >= 8) return load_word(piece.data() + at);
  // (x >> 8 * (7 - left)) >> 8 is x >> 8 * (8 - left), and 0 when none is left.
  return (load_word(piece.data() + piece.size() - 8) >> (8 * (7 - left))) >> 8;
}

// The double nearest to `number` (digits, with at most one point among
// them), ties to even: the value every system reads from the same log.
double decimal_value(std::string_view number);

// Whether any of the 8 bytes of `word` is `c`.
inline bool has_byte(std::uint64_t word, char c) {
  return (zero_byte_bits(word ^ byte_copies(c)) & k_high_bits) != 0;
}

// Where a packet-received line as the relay software writes it holds the
// " : " of its amount: "01/01/90  00:17  RX #00001 RIVER051 Packet Received
// from     : 86268", the keyword at column 36 and the marker at 60. It is
// the first where the line holds it there and no colon stands among
// columns 0 to 35 but the stamp's at 12, with no marker at 11: the keyword
// and the blanks after it hold none. Else 0.
inline constexpr std::size_t k_received_keyword_column = 36;
inline constexpr std::string_view k_received_tail = "Packet Received from     : ";
inline constexpr std::size_t k_received_marker_column =
    k_received_keyword_column + k_received_tail.size() - 3;

inline std::size_t received_marker_in_place(std::string_view piece) {
  constexpr std::size_t k_tail_end = k_received_keyword_column + k_received_tail.size();
  if (piece.size() < k_tail_end) return 0;
  const char* p = piece.data();
  const char* tail = k_received_tail.data();
  const char* at = p + k_received_keyword_column;
  if (load_word(at) != load_word(tail) || load_word(at + 8) != load_word(tail + 8) ||
      load_word(at + 16) != load_word(tail + 16) ||
      load_word(at + k_received_tail.size() - 8) != load_word(tail + k_received_tail.size() - 8)) {
    return 0;
  }
  // A colon of columns 0 to 35 is a zero byte of the word less colons; a
  // borrow sets a bit only past a zero byte. Column 12, byte 4 of the
  // second word, is left out.
  constexpr std::uint64_t k_colons = byte_copies(':');
  const std::uint64_t found =
      zero_byte_bits(load_word(p) ^ k_colons) |
      (zero_byte_bits(load_word(p + 8) ^ k_colons) & ~(std::uint64_t{0xFF} << 32)) |
      zero_byte_bits(load_word(p + 16) ^ k_colons) | zero_byte_bits(load_word(p + 24) ^ k_colons) |
      zero_byte_bits(load_word(p + 28) ^ k_colons);
  if ((found & k_high_bits) != 0 || marker_at(piece, 11, k_received_marker.text)) return 0;
  return k_received_marker_column;
}

// Where the search for the " : " of a packet-received line may start: the
// line's stamp puts a colon at column 12, which a search from the start
// would meet first. With no colon among columns 0 to 11 and no marker at
// column 11, none starts before 12.
inline std::size_t received_marker_from(std::string_view piece) {
  if (piece.size() < 16) return 0;
  const bool colon_before =
      has_byte(load_word(piece.data()), ':') || has_byte(load_word(piece.data() + 4), ':');
  if (colon_before || marker_at(piece, 11, k_received_marker.text)) return 0;
  return 12;
}

// The amount after the first occurrence of `marker` in `piece`, where none
// starts before `from`; inline, so that each entry point's copy has its
// marker folded in.
inline double amount_at(std::string_view piece, const AmountMarker& marker, std::size_t at);
inline double amount_after(std::string_view piece, const AmountMarker& marker,
                           std::size_t from = 0) {
  const std::size_t at = find_marker(piece, marker, from);
  if (at == std::string_view::npos) return 0.0;
  return amount_at(piece, marker, at);
}

// The amount after `marker`, which stands in `piece` at `at`.
inline double amount_at(std::string_view piece, const AmountMarker& marker, std::size_t at) {
  // The number begins at the first digit or point from the marker's start;
  // the marker's own leading bytes are known to be neither.
  std::size_t i = at + marker.lead;
  while (i < piece.size() && !is_digit(piece[i]) && piece[i] != '.') ++i;

  const std::size_t start = i;
  std::uint64_t whole = 0;
  // Up to eight digits at once, the usual size of an amount; the rest, if
  // any, one by one: fewer than eight end at a byte that is no digit, or at
  // the piece's end.
  bool run_on = true;
  if (piece.size() >= 8) {
    const std::size_t n = leading_digits(chunk_at(piece, i), whole);
    i += n;
    // The usual amount: fewer than eight digits, and no point after them.
    if (n - 1 < 7 && (i == piece.size() || piece[i] != '.')) {
      return static_cast<double>(static_cast<std::int64_t>(whole));
    }
    run_on = n == 8;
  }
  while (run_on && i < piece.size() && is_digit(piece[i])) {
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

// The amount of a packet-created or (`sent`) packet-sent line as the
// search for its marker finds it. Out of line: it serves the lines not laid
// out as usual, and inlined into the event scanner's loop it took the
// usual line's way out of it too.
double searched_created_or_sent(std::string_view piece, bool sent);

inline constexpr std::size_t k_created_keyword_length = 27;  // "Packet Successfully Created"
inline constexpr std::size_t k_sent_keyword_length = 24;  // "Packet Successfully Sent"

}  // namespace line_fields_detail

inline double received_amount(std::string_view piece) {
  using namespace line_fields_detail;
  const std::size_t at = received_marker_in_place(piece);
  if (at != 0) return amount_at(piece, k_received_marker, at);
  return amount_after(piece, k_received_marker, received_marker_from(piece));
}
inline double created_amount(std::string_view piece) {
  return line_fields_detail::amount_after(piece, line_fields_detail::k_created_marker);
}
inline double sent_amount(std::string_view piece) {
  return line_fields_detail::amount_after(piece, line_fields_detail::k_sent_marker);
}
inline double created_or_sent_amount(std::string_view piece, bool sent, std::size_t keyword_at) {
  // As the relay software writes these lines, " (" follows the keyword,
  // and its last three bytes make the marker with them. That is the first
  // marker in the line when no other '(' stands before the keyword, which
  // holds none: the '(' of every occurrence is the marker's fifth byte. The
  // test for a '(' takes the first 48 bytes at once, which end within the
  // keyword where it ends at 48 or later, as in the usual line; other
  // lines take the search.
  using namespace line_fields_detail;
  constexpr std::size_t k_looked_at = 48;
  const std::size_t keyword_end =
      keyword_at + (sent ? k_sent_keyword_length : k_created_keyword_length);
  const char* p = piece.data();
  if (keyword_at > k_looked_at || keyword_end < k_looked_at || keyword_end + 2 > piece.size() ||
      p[keyword_end] != ' ' || p[keyword_end + 1] != '(') {
    return searched_created_or_sent(piece, sent);
  }
  constexpr std::uint64_t k_parens = byte_copies('(');
  const std::uint64_t found =
      zero_byte_bits(load_word(p) ^ k_parens) | zero_byte_bits(load_word(p + 8) ^ k_parens) |
      zero_byte_bits(load_word(p + 16) ^ k_parens) | zero_byte_bits(load_word(p + 24) ^ k_parens) |
      zero_byte_bits(load_word(p + 32) ^ k_parens) | zero_byte_bits(load_word(p + 40) ^ k_parens);
  if ((found & k_high_bits) != 0) return searched_created_or_sent(piece, sent);
  // The two markers differ only in bytes amount_at() passes over.
  static_assert(k_created_marker.lead == k_sent_marker.lead);
  return amount_at(piece, k_created_marker, keyword_end - 3);
}

}  // namespace tavrin
