// Time stamps as zone-free second counts since 01/01/70 00:00:00.
//
// Dates carry two-digit years read as years since 1900; a year from 00 to 69
// counts as 70. Hour 24 is accepted and a day past the end of its month
// carries into the next month through the arithmetic, as the relay software
// and the operators' configuration files have always had it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavrin {

using Timestamp = std::int32_t;

struct CalendarFields {
  std::int16_t year;  // years since 1900
  std::int16_t month;  // 1 to 12
  std::int16_t day;  // 1 to 31
  std::int16_t hour;
  std::int16_t minute;
  std::int16_t second;
};

Timestamp timestamp_from_fields(int day, int month, int year, int second, int minute, int hour);

namespace calendar_detail {

[[noreturn]] void invalid_date();

// The two-digit field at `column`, 0 when the column is negative (absent),
// -1 when its two characters are not both digits or not both there.
inline int read_field(std::string_view text, int column) {
  if (column < 0) return 0;
  const auto at = static_cast<std::size_t>(column);
  if (at + 2 > text.size()) return -1;
  const unsigned tens = static_cast<unsigned char>(text[at]) - 48u;
  const unsigned ones = static_cast<unsigned char>(text[at + 1]) - 48u;
  if (tens > 9 || ones > 9) return -1;
  return static_cast<int>(tens * 10 + ones);
}

}  // namespace calendar_detail

// Reads the two-digit fields of `text` at the given columns into `t`; a
// negative column means the field is absent and reads "00". False, with `t`
// untouched, when a field is not two digits or is out of range. Inline, so
// that a caller with fixed columns gets the checks folded for them: the log
// reader converts two time stamps per session.
inline bool read_timestamp(std::string_view text, int month_col, int day_col, int year_col,
                           int hour_col, int minute_col, int second_col, Timestamp& t) {
  using calendar_detail::read_field;
  const int day = read_field(text, day_col);
  const int month = read_field(text, month_col);
  const int year = read_field(text, year_col);
  const int second = read_field(text, second_col);
  const int minute = read_field(text, minute_col);
  const int hour = read_field(text, hour_col);

  // A field that is not two digits reads -1 and fails the range tests too.
  const bool valid = day >= 1 && day <= 31 && !(month == 2 && day >= 30) && month >= 1 &&
                     month <= 12 && hour >= 0 && hour <= 24 && minute >= 0 && minute <= 59 &&
                     second >= 0 && second <= 59 && year >= 0;
  if (!valid) return false;
  t = timestamp_from_fields(day, month, year, second, minute, hour);
  return true;
}

// The same, throwing FatalError (InvalidDate) where read_timestamp is false.
inline Timestamp parse_timestamp(std::string_view text, int month_col, int day_col, int year_col,
                                 int hour_col, int minute_col, int second_col) {
  Timestamp t = 0;
  if (!read_timestamp(text, month_col, day_col, year_col, hour_col, minute_col, second_col, t)) {
    calendar_detail::invalid_date();
  }
  return t;
}

// Days counted from 01/01/70, which is day 1.
std::int16_t day_number(int day, int month, int year);

bool is_leap_year(int years_since_1900);

CalendarFields timestamp_to_calendar(Timestamp t);

}  // namespace tavrin
