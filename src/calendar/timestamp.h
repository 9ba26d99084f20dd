// Time stamps as zone-free second counts since 01/01/70 00:00:00.
//
// Dates carry two-digit years read as years since 1900; a year from 00 to 69
// counts as 70. Hour 24 is accepted and a day past the end of its month
// carries into the next month through the arithmetic, as the relay software
// and the operators' configuration files have always had it.
#pragma once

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

// Reads the two-digit fields of `text` at the given columns; a negative
// column means the field is absent and reads "00". Throws FatalError
// (InvalidDate) when a field is not two digits or is out of range.
Timestamp parse_timestamp(std::string_view text, int month_col, int day_col, int year_col,
                          int hour_col, int minute_col, int second_col);

Timestamp timestamp_from_fields(int day, int month, int year, int second, int minute, int hour);

// Days counted from 01/01/70, which is day 1.
std::int16_t day_number(int day, int month, int year);

bool is_leap_year(int years_since_1900);

CalendarFields timestamp_to_calendar(Timestamp t);

}  // namespace tavrin
