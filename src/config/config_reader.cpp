#include "config/config_reader.h"

#include <cmath>
#include <cstdlib>

#include "calendar/ascii.h"
#include "driver/fatal_error.h"
#include "log/line_classifier.h"

namespace tavrin {

namespace {

constexpr Timestamp k_day_end = 86399;
constexpr double k_dollars_limit = 100000.0;

// The text of a key line from its '='.
std::string_view from_equals(std::string_view line) { return line.substr(line.find('=')); }

Timestamp date_value(std::string_view line) {
  return parse_timestamp(from_equals(line).substr(1), 0, 3, 6, -1, -1, -1);
}

std::string key_value(std::string_view line) { return copy_value(from_equals(line), 8, 1); }

}  // namespace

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

void read_configuration(ByteSource& file, RunConfig& config, std::size_t block_size) {
  node_list_reset(config.include_list);
  node_list_reset(config.exclude_list);

  PieceReader pieces(file, block_size);
  std::string_view line;
  while (pieces.next(line)) {
    switch (classify_line(line)) {
      case LineKind::BeginDateKey:
        config.begin = date_value(line);
        break;
      case LineKind::EndDateKey:
        config.end = date_value(line) + k_day_end;
        break;
      case LineKind::IncludeKey:
        config.include_on = true;
        node_list_append(config.include_list, key_value(line));
        break;
      case LineKind::ExcludeKey:
        config.exclude_on = true;
        node_list_append(config.exclude_list, key_value(line));
        break;
      case LineKind::DollarsKey:
        config.dollars_on = true;
        config.dollars = dollars_from_text(key_value(line));
        if (config.dollars >= k_dollars_limit || std::isinf(config.dollars)) {
          throw FatalError(ErrorCode::DollarsTooLarge);
        }
        break;
      default:
        break;
    }
  }
  if (config.end != 0 && config.end < config.begin) throw FatalError(ErrorCode::EndBeforeBegin);
}

}  // namespace tavrin
