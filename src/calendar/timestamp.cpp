#include "calendar/timestamp.h"

#include <algorithm>
#include <array>

namespace tavrin {

namespace {

constexpr std::int8_t k_month_length[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr bool leap(int years_since_1900) {
  const int y = 1900 + years_since_1900;
  return y % 400 == 0 || (y % 4 == 0 && y % 100 != 0);
}

// Days from 01/01/70 to the first day of 1970 + i, for the years that two
// digits can name; the log reader converts two time stamps per session.
constexpr auto k_year_days = [] {
  std::array<std::int16_t, 31> days{};
  for (int i = 1; i < 31; ++i)
    days[i] = static_cast<std::int16_t>(days[i - 1] + (leap(69 + i) ? 366 : 365));
  return days;
}();

// Days of a common year before month i + 1.
constexpr auto k_month_days = [] {
  std::array<std::int16_t, 13> days{};
  for (int m = 1; m < 13; ++m)
    days[m] = static_cast<std::int16_t>(days[m - 1] + k_month_length[m - 1]);
  return days;
}();

}  // namespace

Timestamp timestamp_at(int year, int month, int day, int hour, int minute, int second) {
  const std::int32_t days = day_number(year, month, day) - 1;
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

std::int16_t day_number(int year, int month, int day) {
  int n = day;
  if (year > 70 && year <= 100) {
    n += k_year_days[static_cast<std::size_t>(year - 70)];
  } else {
    for (int y = 70; y < year; ++y) n += leap(y) ? 366 : 365;
  }
  const int leap_reference = year >= 70 ? year : 70;
  n += k_month_days[static_cast<std::size_t>(std::clamp(month, 1, 13) - 1)];
  if (month > 2 && leap(leap_reference)) ++n;
  return static_cast<std::int16_t>(n);
}

bool is_leap_year(int years_since_1900) { return leap(years_since_1900); }

CalendarFields timestamp_to_calendar(Timestamp t) {
  // Floor division, so that the breakdown stays a calendar one for any value.
  std::int64_t days = t / 86400;
  std::int64_t rest = t % 86400;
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

std::string date_text(Timestamp t) {
  const CalendarFields f = timestamp_to_calendar(t);
  return date_text(f.month, f.day, f.year);
}

}  // namespace tavrin
