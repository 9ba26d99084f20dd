/*
 * Words the warnings for dates that are read as something other than what was written. The inline
 * checks in the header test a few characters first and call in here for the dates that need more.
 * Both functions hand their note a callable that builds the message from the date's columns, which
 * are indexed unchecked.
 */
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

void check_day(Diagnostics& diagnostics, std::int64_t line, std::string_view date,
               std::string_view written) {
  auto field = [&](std::size_t at) { return (date[at] - '0') * 10 + (date[at + 1] - '0'); };
  const int month = field(0);
  const int day = field(3);
  int year = field(6);
  // The length of February must follow the year as it is read: 02/29/60 counts as 1970, which has
  // 28 days.
  if (year < 70) year = 70;
  int days = 31;
  if (month == 4 || month == 6 || month == 9 || month == 11) days = 30;
  if (month == 2) days = is_leap_year(year) ? 29 : 28;
  if (day <= days || month < 1 || month > 12) return;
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
    // 04/31/92 has days = 30, so 31 - 30 gives 05/01/92.
    return printable(written) + " is not a date in the calendar (" + two(month) + "/" + two(days) +
           " is the last day of its month); it is read as " + two(next_month) + "/" +
           two(day - days) + "/" + two(next_year % 100);
  });
}

}  // namespace tavrin
