// Time stamps as zone-free second counts since 01/01/70 00:00:00.
//
// Dates carry two-digit years read as years since 1900; a year from 00 to 69
// counts as 70. Hour 24 is accepted and a day past the end of its month
// carries into the next month through the arithmetic, as the relay software
// and the operators' configuration files have always had it.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/byte_words.h"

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

// The first column of each two-digit field of a stamp's text;
// k_absent_field for a field the text does not hold, which reads "00".
struct StampColumns {
  int month;
  int day;
  int year;
  int hour;
  int minute;
  int second;
  bool operator==(const StampColumns&) const = default;
};
inline constexpr int k_absent_field = -1;

// A session line of a log: "MM/DD/YY  HH:MM", no seconds.
inline constexpr StampColumns k_session_line_stamp{0, 3, 6, 10, 13, k_absent_field};
// A configured date, "MM/DD/YY": the day's first second.
inline constexpr StampColumns k_date_stamp{0, 3, 6, k_absent_field, k_absent_field, k_absent_field};

// The second count of a date and time of day (the year counted from 1900);
// fields out of range carry over through the arithmetic (hour 24 is the
// next day's first hour). Inline, as day_number: the log reader converts
// two stamps per session.
inline Timestamp timestamp_at(int year, int month, int day, int hour, int minute, int second);

CalendarFields timestamp_to_calendar(Timestamp t);

// Days counted from 01/01/70, which is day 1.
inline std::int16_t day_number(int year, int month, int day);

// The day number (as day_number) of a stamp of 0 or more.
inline std::int32_t day_of_timestamp(Timestamp t) { return t / 86400 + 1; }

bool is_leap_year(int years_since_1900);

// "MM/DD/YY", each field at least two digits (a year of 100 or more is
// printed whole).
std::string date_text(int month, int day, int year);
std::string date_text(Timestamp t);

namespace calendar_detail {

inline constexpr std::int8_t k_month_length[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr bool leap(int years_since_1900) {
  const int y = 1900 + years_since_1900;
  return y % 400 == 0 || (y % 4 == 0 && y % 100 != 0);
}

// Days from 01/01/70 to the first day of 1970 + i, for the years that two
// digits can name.
inline constexpr auto k_year_days = [] {
  std::array<std::int16_t, 31> days{};
  for (int i = 1; i < 31; ++i)
    days[i] = static_cast<std::int16_t>(days[i - 1] + (leap(69 + i) ? 366 : 365));
  return days;
}();

// Days of a common year before month i + 1.
inline constexpr auto k_month_days = [] {
  std::array<std::int16_t, 13> days{};
  for (int m = 1; m < 13; ++m)
    days[m] = static_cast<std::int16_t>(days[m - 1] + k_month_length[m - 1]);
  return days;
}();

}  // namespace calendar_detail

inline Timestamp timestamp_at(int year, int month, int day, int hour, int minute, int second) {
  const std::int32_t days = day_number(year, month, day) - 1;
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

namespace calendar_detail {

// Days from 01/01/70 to the day before the first of `month` in `year`,
// worked out year by year.
constexpr int days_before(int year, int month) {
  int n = 0;
  if (year > 70 && year <= 100) {
    n += k_year_days[static_cast<std::size_t>(year - 70)];
  } else {
    for (int y = 70; y < year; ++y) n += leap(y) ? 366 : 365;
  }
  const int leap_reference = year >= 70 ? year : 70;
  n += k_month_days[static_cast<std::size_t>(std::clamp(month, 1, 13) - 1)];
  if (month > 2 && leap(leap_reference)) ++n;
  return n;
}

// The same for the years 0 to 100 and the months 1 to 12, looked up: the
// log reader converts two stamps per session.
inline constexpr auto k_days_before = [] {
  std::array<std::array<std::int16_t, 12>, 101> days{};
  for (int year = 0; year <= 100; ++year) {
    for (int month = 1; month <= 12; ++month) {
      days[static_cast<std::size_t>(year)][static_cast<std::size_t>(month - 1)] =
          static_cast<std::int16_t>(days_before(year, month));
    }
  }
  return days;
}();

}  // namespace calendar_detail

inline std::int16_t day_number(int year, int month, int day) {
  if (static_cast<unsigned>(year) <= 100 && static_cast<unsigned>(month - 1) < 12) {
    return static_cast<std::int16_t>(day + calendar_detail::k_days_before[static_cast<std::size_t>(
                                               year)][static_cast<std::size_t>(month - 1)]);
  }
  return static_cast<std::int16_t>(day + calendar_detail::days_before(year, month));
}

namespace calendar_detail {

// The two-digit field at `column`, 0 when the field is absent, -1 when its
// two characters are not both digits or not both there.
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

namespace calendar_detail {

// The stamp from its fields, each -1 where it is not two digits; nothing
// when one is out of range.
inline std::optional<Timestamp> timestamp_of_fields(int month, int day, int year, int hour,
                                                    int minute, int second) {
  // A field that is not two digits reads -1 and fails the range tests too.
  const bool valid = day >= 1 && day <= 31 && !(month == 2 && day >= 30) && month >= 1 &&
                     month <= 12 && hour >= 0 && hour <= 24 && minute >= 0 && minute <= 59 &&
                     second >= 0 && second <= 59 && year >= 0;
  if (!valid) return std::nullopt;
  return timestamp_at(year, month, day, hour, minute, second);
}

// read_timestamp's result, a field at a time.
inline std::optional<Timestamp> read_timestamp_by_field(std::string_view text,
                                                        StampColumns columns) {
  return timestamp_of_fields(read_field(text, columns.month), read_field(text, columns.day),
                             read_field(text, columns.year), read_field(text, columns.hour),
                             read_field(text, columns.minute), read_field(text, columns.second));
}

// The largest day of each month for a session line's word-wide reading,
// by the month field's value (0 to 99): 29 in February, else 31; 0 for a
// value that is no month, which refuses every day.
inline constexpr auto k_day_limit = [] {
  std::array<std::uint8_t, 100> limits{};
  for (int month = 1; month <= 12; ++month) limits[static_cast<std::size_t>(month)] = 31;
  limits[2] = 29;
  return limits;
}();

// Days from 01/01/70 to the day before the first of month m of year y,
// less one, at y * 16 + m: a session line's stamp finds its day's number
// from the fields' values with a shift and an addition.
inline constexpr auto k_session_days_before = [] {
  std::array<std::int16_t, 100 * 16> days{};
  for (std::size_t year = 0; year < 100; ++year) {
    for (std::size_t month = 1; month <= 12; ++month)
      days[year * 16 + month] = static_cast<std::int16_t>(k_days_before[year][month - 1] - 1);
  }
  return days;
}();

// The last day of month m of year y that the date warnings pass, at
// y * 16 + m, as k_session_days_before: the month's length for the years
// 70 to 99, 0 for 00 to 69 (read as 70, a year that is noted whatever the
// day). A day past it is one check_date (date_warnings.h) notes.
inline constexpr auto k_session_quiet_days = [] {
  std::array<std::uint8_t, 100 * 16> days{};
  for (std::size_t year = 70; year < 100; ++year) {
    for (std::size_t month = 1; month <= 12; ++month) {
      days[year * 16 + month] = static_cast<std::uint8_t>(
          k_month_length[month - 1] + (month == 2 && leap(static_cast<int>(year)) ? 1 : 0));
    }
  }
  return days;
}();

}  // namespace calendar_detail

// How a session line's stamp was read: with the usual date, with a date
// the date warnings note (a year from 00 to 69, a day its month does not
// have: what check_date in date_warnings.h notes), or not at all. One byte that
// the log's accounting tests once for the usual stamp.
enum class StampReading : std::uint8_t { Usual, DateNoted, Unread };

namespace calendar_detail {

// A session line's stamp of at least 15 bytes, eight bytes at a time: the fields at columns 0, 3
// and 6 from the first eight, those at 10 and 13 from bytes 7 to 14. The same result as
// read_timestamp_by_field, set in `time` where read; whether the date is noted comes from the
// fields at hand. (The stamp goes through a reference: returned in a struct with the reading, GCC
// packed the two into one register and out again, a dozen instructions a stamp.)
inline StampReading read_session_stamp(const char* p, Timestamp& time) {
  constexpr std::uint64_t k_zeros = 0x3030303030303030u;
  constexpr std::uint64_t k_date_bytes = 0xFFFF00FFFF00FFFFu;  // bytes 0, 1, 3, 4, 6, 7
  constexpr std::uint64_t k_time_bytes = 0xFFFF00FFFF000000u;  // bytes 3, 4, 6, 7
  // The fields' bytes less '0', the other bytes cleared; any byte that is
  // no digit refuses the reading (a carry past one only sets more bits).
  const std::uint64_t date = (load_word(p) ^ k_zeros) & k_date_bytes;
  const std::uint64_t clock = (load_word(p + 7) ^ k_zeros) & k_time_bytes;
  if ((non_digit_bytes(date) | non_digit_bytes(clock)) != 0) return StampReading::Unread;
  // Byte i of a pair word: ten times digit i plus digit i + 1: the month in
  // byte 0 of the date's, the day in byte 3 and the year in byte 6; the
  // hour in byte 3 of the time's and the minute in byte 6.
  const std::uint64_t date_pairs = date * 10 + (date >> 8);
  const std::uint64_t time_pairs = clock * 10 + (clock >> 8);
  auto byte = [](std::uint64_t word, int i) {
    return static_cast<unsigned>((word >> (8 * i)) & 0xFF);
  };
  const unsigned month = byte(date_pairs, 0);
  const unsigned day = byte(date_pairs, 3);
  const unsigned year = byte(date_pairs, 6);
  const unsigned hour = byte(time_pairs, 3);
  const unsigned minute = byte(time_pairs, 6);
  if (day - 1 >= k_day_limit[month] || hour > 24 || minute > 59) return StampReading::Unread;
  // The year (0 to 99) and month (1 to 12) are within the tables.
  const unsigned at = year * 16 + month;
  const int days = static_cast<int>(day) + k_session_days_before[at];
  time = days * 86400 + static_cast<int>(hour * 3600 + minute * 60);
  return day > k_session_quiet_days[at] ? StampReading::DateNoted : StampReading::Usual;
}

}  // namespace calendar_detail

// The stamp whose two-digit fields stand in `text` at `columns`; nothing
// when a field is not two digits or is out of range. Inline, so that the
// checks fold for the fixed column sets above: the log reader converts two
// stamps per session, and a session line's takes the eight-byte way.
inline std::optional<Timestamp> read_timestamp(std::string_view text, StampColumns columns) {
  if (columns == k_session_line_stamp && text.size() >= 15) {
    Timestamp time;
    if (calendar_detail::read_session_stamp(text.data(), time) == StampReading::Unread)
      return std::nullopt;
    return time;
  }
  return calendar_detail::read_timestamp_by_field(text, columns);
}

namespace calendar_detail {

// read_session_line_stamp's result, a field at a time, for a text shorter
// than a stamp. Out of line.
StampReading read_session_stamp_by_field(std::string_view text, Timestamp& time);

}  // namespace calendar_detail

// The stamp of a session line, `text` from its first byte, as
// read_timestamp(text, k_session_line_stamp) reads it, into `time` (left
// alone where Unread). Always inlined: the log reader's piece loop runs
// out of registers, and a call there costs their saves on every session
// line.
[[gnu::always_inline]] inline StampReading read_session_line_stamp(std::string_view text,
                                                                   Timestamp& time) {
  if (text.size() >= 15) {
    return calendar_detail::read_session_stamp(text.data(), time);
  }
  return calendar_detail::read_session_stamp_by_field(text, time);
}

}  // namespace tavrin
