#include "calendar/date_warnings.h"

#include <string>

#include "base/fatal_error.h"
#include "calendar/timestamp.h"

namespace tavrin {

void note_year_before_1970(Diagnostics& diagnostics, std::int64_t line, std::string_view date,
                           std::string_view written) {
  diagnostics.note(WarningKind::YearBefore1970, line, [&] {
    return "year " + std::string(date.substr(6, 2)) + " of " + printable(written) +
           " is read as 1970 (two-digit years run from 70 to 99)";
  });
}

namespace {

// The fields of a date that was read, MM/DD/YY, and how many days its
// month has.
struct DateFields {
  int month;
  int day;
  int year;  // 70 to 99: a year before 70 is read as 70
  int days;
};

DateFields date_fields(std::string_view date) {
  auto field = [&](std::size_t at) { return (date[at] - '0') * 10 + (date[at + 1] - '0'); };
  DateFields f{field(0), field(3), field(6), 31};
  if (f.year < 70) f.year = 70;
  if (f.month == 4 || f.month == 6 || f.month == 9 || f.month == 11) f.days = 30;
  if (f.month == 2) f.days = is_leap_year(f.year) ? 29 : 28;
  return f;
}

bool beyond_month(const DateFields& f) { return f.day > f.days && f.month >= 1 && f.month <= 12; }

}  // namespace

bool day_beyond_month(std::string_view date) { return beyond_month(date_fields(date)); }

void check_day(Diagnostics& diagnostics, std::int64_t line, std::string_view date,
               std::string_view written) {
  const DateFields f = date_fields(date);
  if (!beyond_month(f)) return;
  const int month = f.month;
  const int day = f.day;
  const int year = f.year;
  const int days = f.days;
  diagnostics.note(WarningKind::DateNotInCalendar, line, [&] {
    // Read as the days past the month's end into the next month.
    int next_month = month + 1;
    int next_year = year;
    if (next_month == 13) {
      next_month = 1;
      ++next_year;
    }
    auto two = [](int n) {
      return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
    };
    return printable(written) + " is not a date in the calendar (" + two(month) + "/" + two(days) +
           " is the last day of its month); it is read as " + two(next_month) + "/" +
           two(day - days) + "/" + two(next_year % 100);
  });
}

}  // namespace tavrin
