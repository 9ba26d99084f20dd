// read_timestamp over any text and any columns, checked against an
// independent civil-calendar computation, and the way back through
// timestamp_to_calendar.
//
// Input: six bytes, the columns of month, day, year, hour, minute and second
// (read as signed bytes; a negative column is an absent field), then the
// text.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "calendar/timestamp.h"
#include "fuzz_support.h"

namespace {

using tavrin::fuzz::check;

// The two digits at `column`, 0 for an absent field, nothing when they are
// not two decimal digits inside the text.
std::optional<int> field(std::string_view text, int column) {
  if (column < 0) return 0;
  const auto at = static_cast<std::size_t>(column);
  if (at + 2 > text.size()) return std::nullopt;
  const char tens = text[at];
  const char ones = text[at + 1];
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return std::nullopt;
  return (tens - '0') * 10 + (ones - '0');
}

std::int64_t civil_days(int year, int month, int day) {
  using namespace std::chrono;
  const sys_days date =
      sys_days(std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month)) / 1) +
      days(day - 1);
  return date.time_since_epoch().count();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tavrin::fuzz::Input input(data, size);
  int columns[6];
  for (int& column : columns) column = static_cast<std::int8_t>(input.byte());
  const std::string_view text = input.rest();

  const std::optional<int> month = field(text, columns[0]);
  const std::optional<int> day = field(text, columns[1]);
  const std::optional<int> year = field(text, columns[2]);
  const std::optional<int> hour = field(text, columns[3]);
  const std::optional<int> minute = field(text, columns[4]);
  const std::optional<int> second = field(text, columns[5]);
  const bool valid = month && day && year && hour && minute && second && *day >= 1 && *day <= 31 &&
                     !(*month == 2 && *day >= 30) && *month >= 1 && *month <= 12 && *hour <= 24 &&
                     *minute <= 59 && *second <= 59;

  const std::optional<tavrin::Timestamp> stamp = tavrin::read_timestamp(
      text, {columns[0], columns[1], columns[2], columns[3], columns[4], columns[5]});
  check(stamp.has_value() == valid,
        valid ? "a valid time stamp is accepted" : "an invalid time stamp is refused");
  if (!stamp) return 0;
  const tavrin::Timestamp t = *stamp;

  // A year before 70 counts as 70; a day past its month's end and hour 24
  // carry over through the arithmetic.
  const int calendar_year = 1900 + (*year >= 70 ? *year : 70);
  const std::int64_t expected =
      (civil_days(calendar_year, *month, *day)) * 86400 + *hour * 3600 + *minute * 60 + *second;
  check(t == expected, "the time stamp counts seconds since 01/01/70");
  check(t >= 0, "time stamps are never before 1970");

  using namespace std::chrono;
  const year_month_day date{std::chrono::year(calendar_year) /
                            std::chrono::month(static_cast<unsigned>(*month)) /
                            std::chrono::day(static_cast<unsigned>(*day))};
  if (date.ok() && *year >= 70) {
    const bool next_day = *hour == 24;
    const tavrin::CalendarFields back = tavrin::timestamp_to_calendar(next_day ? t - 86400 : t);
    check(back.year == *year && back.month == *month && back.day == *day, "the date comes back");
    check(back.hour == (next_day ? 0 : *hour) && back.minute == *minute && back.second == *second,
          "the time of day comes back");
    if (*hour == 0 && *minute == 0 && *second == 0) {
      const tavrin::CalendarFields end = tavrin::timestamp_to_calendar(t + 86399);
      check(end.year == *year && end.month == *month && end.day == *day,
            "an end date's last second is still that date");
    }
  }
  return 0;
}
