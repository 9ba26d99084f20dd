#include "config/config_reader.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "base/ascii.h"
#include "base/fatal_error.h"
#include "log/line_classifier.h"

namespace tavrin {

namespace {

constexpr Timestamp k_day_end = 86399;
constexpr double k_dollars_limit = 100000.0;

constexpr std::array<std::string_view, 5> k_keys = {"begindate=", "enddate=", "include=",
                                                    "exclude=", "dollars="};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Whether `word`, its letters folded to lower case, is `key`, or, with
// `allow_change`, is `key` with one letter changed, dropped or added.
bool within_one_letter(std::string_view word, std::string_view key, bool allow_change) {
  const std::size_t n = word.size();
  const std::size_t m = key.size();
  std::size_t i = 0;
  while (i < n && i < m && to_lower(word[i]) == key[i]) ++i;
  if (i == n && i == m) return true;
  if (!allow_change) return false;
  auto same_rest = [&](std::size_t from_word, std::size_t from_key) {
    if (from_word > n || from_key > m || n - from_word != m - from_key) return false;
    for (std::size_t k = 0; from_word + k < n; ++k) {
      if (to_lower(word[from_word + k]) != key[from_key + k]) return false;
    }
    return true;
  };
  return same_rest(i + 1, i + 1) || same_rest(i + 1, i) || same_rest(i, i + 1);
}

// The text of a key line from its '='.
std::string_view from_equals(std::string_view line) { return line.substr(line.find('=')); }

Timestamp date_value(std::string_view line, std::int64_t line_number) {
  const std::optional<Timestamp> date = read_timestamp(from_equals(line).substr(1), k_date_stamp);
  if (!date) {
    throw FatalError(ErrorCode::InvalidDate, line_number,
                     "invalid date in \"" + printable(line) + "\" (MM/DD/YY right after the '=')");
  }
  return *date;
}

std::string key_value(std::string_view line) { return copy_value(from_equals(line), 8, 1); }

}  // namespace

std::optional<MeantKey> key_meant_by(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && is_blank(line[i])) ++i;
  const std::size_t word_start = i;
  while (i < line.size() && (is_upper(line[i]) || is_lower(line[i]))) ++i;
  const std::string_view word = line.substr(word_start, i - word_start);
  const std::size_t word_end = i;
  while (i < line.size() && is_blank(line[i])) ++i;
  if (word.empty() || i == line.size() || line[i] != '=') return std::nullopt;

  const bool blanks = word_start > 0 || i > word_end;
  for (const std::string_view key : k_keys) {
    const std::string_view key_word = key.substr(0, key.size() - 1);  // without its '='
    // The exact key word counts only with blanks: without, the line is
    // the key itself.
    const bool exact = within_one_letter(word, key_word, false);
    if ((exact && blanks) || (!exact && within_one_letter(word, key_word, true))) {
      return MeantKey{key, line.substr(0, i + 1)};
    }
  }
  return std::nullopt;
}

bool is_plain_amount(std::string_view value) {
  bool digit = false;
  bool point = false;
  for (const char c : value) {
    if (is_digit(c)) {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

std::string copy_value(std::string_view text, std::size_t last, std::size_t first) {
  std::string value;
  for (std::size_t i = first; i <= last && i < text.size(); ++i) {
    if (text[i] != ' ' && text[i] != '\n') value.push_back(text[i]);
  }
  return value;
}

double dollars_from_text(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  // Copy the accepted decimal form alone, so that the library conversion
  // sees nothing it could read in another way.
  std::string number;
  bool any_digit = false;
  while (i < text.size() && is_digit(text[i])) {
    number.push_back(text[i++]);
    any_digit = true;
  }
  if (i < text.size() && text[i] == '.') {
    number.push_back(text[i++]);
    while (i < text.size() && is_digit(text[i])) {
      number.push_back(text[i++]);
      any_digit = true;
    }
  }
  if (!any_digit) return negative ? -0.0 : 0.0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && is_digit(text[j])) {
      number.append(text.substr(i, j - i));
      while (j < text.size() && is_digit(text[j])) number.push_back(text[j++]);
    }
  }
  const double value = std::strtod(number.c_str(), nullptr);
  return negative ? -value : value;
}

void read_configuration(ByteSource& file, RunConfig& config, Diagnostics& diagnostics,
                        std::size_t block_size) {
  node_list_reset(config.include_list);
  node_list_reset(config.exclude_list);

  PieceReader pieces(file, block_size);
  std::string_view line;
  std::int64_t line_number = 0;
  while (pieces.next(line)) {
    ++line_number;
    switch (classify_line(line)) {
      case LineKind::BeginDateKey:
        config.begin = date_value(line, line_number);
        diagnostics.check_year(line_number, from_equals(line).substr(1));
        break;
      case LineKind::EndDateKey:
        config.end = date_value(line, line_number) + k_day_end;
        diagnostics.check_year(line_number, from_equals(line).substr(1));
        break;
      case LineKind::IncludeKey:
        config.include_on = true;
        node_list_append(config.include_list, key_value(line));
        break;
      case LineKind::ExcludeKey:
        config.exclude_on = true;
        node_list_append(config.exclude_list, key_value(line));
        break;
      case LineKind::DollarsKey: {
        config.dollars_on = true;
        const std::string text = key_value(line);
        config.dollars = dollars_from_text(text);
        if (config.dollars >= k_dollars_limit || std::isinf(config.dollars)) {
          throw FatalError(ErrorCode::DollarsTooLarge, line_number,
                           "dollars value \"" + printable(text) +
                               "\" is 100000 or more; the amount must stay below 100000");
        }
        if (!is_plain_amount(text)) diagnostics.dollars_not_plain(line_number, text, config.dollars);
        break;
      }
      case LineKind::Other:
        if (const std::optional<MeantKey> meant = key_meant_by(line)) {
          diagnostics.almost_a_key(line_number, meant->written, meant->key);
        }
        break;
      default:
        break;
    }
  }
  if (config.end != 0 && config.end < config.begin) {
    throw FatalError(ErrorCode::EndBeforeBegin, 0,
                     "the end date " + date_text(config.end) + " is before the begin date " +
                         date_text(config.begin));
  }
}

void read_configuration(ByteSource& file, RunConfig& config, std::size_t block_size) {
  Diagnostics dropped;
  read_configuration(file, config, dropped, block_size);
}

}  // namespace tavrin
