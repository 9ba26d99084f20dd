/*
 * Turns second counts back into calendar fields and text, and reads a session line's stamp one
 * field at a time. The text of a stamp goes through timestamp_to_calendar, then the three-field
 * date_text. The reading here shares its range checks and its table of quiet days with the inline
 * code in the header, so both give the same answers.
 */
#include "calendar/timestamp.h"

#include <algorithm>
#include <array>

namespace tavrin {

namespace {

using calendar_detail::k_month_length;
using calendar_detail::leap;

}  // namespace

bool is_leap_year(int years_since_1900) { return leap(years_since_1900); }

CalendarFields timestamp_to_calendar(Timestamp t) {
  // Floor division, so that the breakdown stays a calendar one for any value.
  std::int64_t days = t / 86400;
  std::int64_t rest = t % 86400;
  // The remainder takes the sign of t: -1 gives day 0 and rest -1, which become day -1 and 86399,
  // or 12/31/69 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  CalendarFields f{};
  f.second = static_cast<std::int16_t>(rest % 60);
  f.minute = static_cast<std::int16_t>(rest / 60 % 60);
  f.hour = static_cast<std::int16_t>(rest / 3600);

  int year = 70;
  for (;;) {
    const int length = is_leap_year(year) ? 366 : 365;
    if (days < 0) {
      --year;
      days += is_leap_year(year) ? 366 : 365;
    } else if (days >= length) {
      days -= length;
      ++year;
    } else {
      break;
    }
  }
  int month = 1;
  // Stops at 12, so December takes what is left. Day 59 of 1970 less 31 and 28 leaves 0 in month
  // 3: 03/01.
  for (; month < 12; ++month) {
    const int length = k_month_length[month - 1] + (month == 2 && is_leap_year(year) ? 1 : 0);
    if (days < length) break;
    days -= length;
  }
  f.year = static_cast<std::int16_t>(year);
  f.month = static_cast<std::int16_t>(month);
  f.day = static_cast<std::int16_t>(days + 1);
  return f;
}

std::string date_text(int month, int day, int year) {
  std::string text;
  auto append = [&text](int field) {
    if (field >= 0 && field < 10) text += '0';
    text += std::to_string(field);
  };
  append(month);
  text += '/';
  append(day);
  text += '/';
  append(year);
  return text;
}

namespace calendar_detail {

StampReading read_session_stamp_by_field(std::string_view text, Timestamp& time) {
  const std::optional<Timestamp> read = read_timestamp_by_field(text, k_session_line_stamp);
  // A text under 15 bytes lacks the minute's two digits and ends here, with `time` untouched.
  if (!read) return StampReading::Unread;
  // A stamp that was read has its year (0 to 99), month (1 to 12) and day.
  const auto at = static_cast<std::size_t>(read_field(text, 6) * 16 + read_field(text, 0));
  time = *read;
  // The table holds 0 for the years 00 to 69, so each day of theirs is noted.
  return read_field(text, 3) > k_session_quiet_days[at] ? StampReading::DateNoted
                                                        : StampReading::Usual;
}

}  // namespace calendar_detail

std::string date_text(Timestamp t) {
  const CalendarFields f = timestamp_to_calendar(t);
  return date_text(f.month, f.day, f.year);
}

}  // namespace tavrin
