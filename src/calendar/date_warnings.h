// What the readers warn of in the dates they read, in the calendar's words,
// for the run's warnings (base/diagnostics.h): a year before 1970, and a day
// its month does not have. The configuration's reader checks every date it
// reads; the log's reader flags the dates of its session lines that
// check_date would note as it reads their stamps (read_session_line_stamp
// in timestamp.h), and checks only those.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/diagnostics.h"

namespace tavrin {

// A two-digit year from 00 to 69, which is read as 70; `date` and `written`
// as for check_year.
void note_year_before_1970(Diagnostics& diagnostics, std::int64_t line, std::string_view date,
                           std::string_view written);
// A day its month does not have (04/31, 02/29 of a year that is not a leap
// year), which is read as the first days of the next month; nothing for a
// day its month has.
void check_day(Diagnostics& diagnostics, std::int64_t line, std::string_view date,
               std::string_view written);

// `date` holds a date that was read, MM/DD/YY with the year's two digits
// at columns 6 and 7; a year from 00 to 69 is read as 70, and is noted.
// `written` is the date as the messages quote it: its 8 bytes where empty.
inline void check_year(Diagnostics& diagnostics, std::int64_t line, std::string_view date,
                       std::string_view written = {}) {
  if (date.size() >= 8 && date[6] < '7') {
    note_year_before_1970(diagnostics, line, date.substr(0, 8),
                          written.empty() ? date.substr(0, 8) : written);
  }
}

// The same, and a day its month does not have.
inline void check_date(Diagnostics& diagnostics, std::int64_t line, std::string_view date,
                       std::string_view written = {}) {
  check_year(diagnostics, line, date, written);
  // Days up to 28 are in every month: the usual case costs one test.
  if (date.size() >= 8 && (date[3] > '2' || (date[3] == '2' && date[4] == '9'))) {
    check_day(diagnostics, line, date.substr(0, 8), written.empty() ? date.substr(0, 8) : written);
  }
}

}  // namespace tavrin
