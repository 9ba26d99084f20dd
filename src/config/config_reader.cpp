/*
 * Reads a configuration piece by piece, sorts each line by its kind and stores the value after its
 * '=' in the run's settings. Dates go through the stamp reader; names and amounts are first cut to
 * eight characters by key_value. Doubtful values are noted and reading goes on, while a bad date
 * or too large an amount throws at once, leaving in place what earlier lines had set. The order of
 * the two dates is tested only after the last line, so their keys may come in either order.
 */
#include "config/config_reader.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "base/ascii.h"
#include "base/fatal_error.h"
#include "calendar/date_warnings.h"
#include "config/config_warnings.h"
#include "config/meant_key.h"
#include "line_kinds/line_classifier.h"

namespace tavrin {

namespace {

// From the first second of a day to its last, 23:59:59.
constexpr Timestamp k_day_end = 86399;
constexpr double k_dollars_limit = 100000.0;

// The word of the key whose lines are of `kind`: "begindate", say.
std::string_view key_word(LineKind kind) {
  for (const ConfigKey& key : k_config_keys) {
    if (key.kind == kind) return key.word();
  }
  return {};
}

// The text of a key line from its '='.
std::string_view from_equals(std::string_view line) { return line.substr(line.find('=')); }

Timestamp date_value(std::string_view line, std::int64_t line_number) {
  // The line must hold an '=': without one, find gives npos and substr throws std::out_of_range.
  // Only the eight characters after it are read, so text behind the date does no harm.
  const std::optional<Timestamp> date = read_timestamp(from_equals(line).substr(1), k_date_stamp);
  if (!date) {
    throw FatalError(ErrorCode::InvalidDate, line_number,
                     "invalid date in \"" + printable(line) + "\" (MM/DD/YY right after the '=')");
  }
  return *date;
}

// Position 0 is the '=', so the value is positions 1 to 8. Blanks are dropped but still use up a
// position: "include=node 12345" gives "node123".
std::string key_value(std::string_view line) { return copy_value(from_equals(line), 8, 1); }

// Notes a value with more after the 8 characters that are read of it.
void check_length(std::string_view line, std::int64_t line_number, std::string_view key,
                  std::string_view read, Diagnostics& diagnostics) {
  const std::string_view value = from_equals(line).substr(1);
  const std::string_view written = without_line_end(value);
  if (written.size() <= 8) return;
  const std::string_view dropped = written.substr(8);
  // A 0x1A at the end of a DOS file is no part of the value, and a word
  // after a blank is taken for a remark ("enddate=01/31/92 end of month").
  if (dropped.find_first_not_of(" \t\x1A") == std::string_view::npos) return;
  // A blank on either side of the cut means that no word was split, so the rest passes as a
  // remark. "include=ABCDEFGHIJ" is noted, with "IJ" dropped.
  if (is_blank(dropped[0]) || is_blank(written[7])) return;
  note_value_cut(diagnostics, line_number, key, without_line_end(written), read, dropped);
}

}  // namespace

// Strips line feeds, carriage returns and blanks in whatever order they end the line. The result
// is a view into the caller's text, and is empty for a line of nothing else.
std::string_view without_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || is_blank(line.back()))) {
    line.remove_suffix(1);
  }
  return line;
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
  // A lone "." or an empty value has no digit and is not plain; a sign or an exponent has already
  // returned false.
  return digit;
}

// Mind the order of the arguments: `last` comes before `first`. A text that ends early just gives
// a shorter value.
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
  // The sign is consumed here and applied at the end, so `number` never holds it.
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
    // The exponent is taken only when a digit follows, so "5e" and "5e+" both read as 5.
    if (j < text.size() && is_digit(text[j])) {
      number.append(text.substr(i, j - i));
      while (j < text.size() && is_digit(text[j])) number.push_back(text[j++]);
    }
  }
  // An exponent too large for a double gives infinity, which read_configuration refuses.
  const double value = std::strtod(number.c_str(), nullptr);
  return negative ? -value : value;
}

void read_configuration(ByteSource& file, RunConfig& config, Diagnostics& diagnostics,
                        ListedNames& listed_names, std::size_t block_size) {
  node_list_reset(config.include_list);
  node_list_reset(config.exclude_list);
  listed_names.forget();

  PieceReader pieces(file, block_size);
  std::string_view line;
  std::int64_t line_number = 0;
  Diagnostics::Place list_place;
  while (pieces.next(line)) {
    ++line_number;
    const LineKind kind = classify_line(line);
    switch (kind) {
      case LineKind::BeginDateKey:
      case LineKind::EndDateKey: {
        const bool begin = kind == LineKind::BeginDateKey;
        const Timestamp t = date_value(line, line_number);
        if (begin) {
          config.begin = t;
        } else {
          // The end date is inclusive: its last second is stored. A begin and end date on the same
          // day therefore pass the order test below.
          config.end = t + k_day_end;
        }
        diagnostics.settings.range = diagnostics.here(line_number);
        const std::string_view value = from_equals(line).substr(1);
        const std::string_view written = without_line_end(value);
        // `value` starts right at the date, as the fixed columns of check_date need. It comes
        // after date_value, which has thrown for text that is not a date, so the digits can be
        // relied on.
        check_date(diagnostics, line_number, value, written);
        check_length(line, line_number, key_word(kind), value.substr(0, 8), diagnostics);
        break;
      }
      case LineKind::IncludeKey:
      case LineKind::ExcludeKey: {
        const bool include = kind == LineKind::IncludeKey;
        const std::string name = key_value(line);
        if (include) {
          config.include_on = true;
          node_list_append(config.include_list, name);
        } else {
          config.exclude_on = true;
          node_list_append(config.exclude_list, name);
        }
        // Replaced only while its path is empty, so the first list line with a named file keeps
        // the place.
        if (list_place.path.empty()) list_place = diagnostics.here(line_number);
        check_length(line, line_number, key_word(kind), name, diagnostics);
        // As the list holds it: letters upper-cased.
        std::string listed = name;
        // Done on a copy, after check_length, so that a warning about the length quotes the name
        // in the letters typed.
        for (char& c : listed) c = to_upper(c);
        listed_names.add(diagnostics.file(), line_number, include, listed);
        break;
      }
      case LineKind::DollarsKey: {
        config.dollars_on = true;
        diagnostics.settings.dollars = diagnostics.here(line_number);
        const std::string text = key_value(line);
        config.dollars = dollars_from_text(text);
        // Messages quote the value as written, not the part of it read.
        const std::string_view written = without_line_end(from_equals(line).substr(1));
        // The test for infinity is needed for the negative side: "-1e999" reads as minus infinity,
        // which is below the limit.
        if (config.dollars >= k_dollars_limit || std::isinf(config.dollars)) {
          throw FatalError(ErrorCode::DollarsTooLarge, line_number,
                           "dollars value \"" + printable(written) +
                               "\" is 100000 or more; the amount must stay below 100000");
        }
        // A line gets at most one of the two notes: an amount that is not plain is not checked for
        // its length as well.
        if (!is_plain_amount(text)) {
          note_dollars_not_plain(diagnostics, line_number, written, config.dollars);
        } else {
          check_length(line, line_number, key_word(kind), text, diagnostics);
        }
        break;
      }
      case LineKind::Other:
        if (const std::optional<MeantKey> meant = key_meant_by(line)) {
          note_almost_a_key(diagnostics, line_number, meant->written, meant->key,
                            meant->after_mark);
        }
        break;
      default:
        break;
    }
  }
  // The lists are those of the last reading.
  diagnostics.settings.list = list_place;
  if (config.end != 0 && config.end < config.begin) {
    throw FatalError(ErrorCode::EndBeforeBegin, 0,
                     "the end date " + date_text(config.end) + " is before the begin date " +
                         date_text(config.begin));
  }
}

}  // namespace tavrin
