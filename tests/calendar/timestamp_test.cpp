#include "calendar/timestamp.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "calendar/date_warnings.h"

namespace tavrin {
namespace {

constexpr Timestamp k_day = 86400;

// "MM/DD/YY HH:MM:SS", every field present.
constexpr StampColumns k_full_stamp{0, 3, 6, 9, 12, 15};

std::optional<Timestamp> read_full(const std::string& text) {
  return read_timestamp(text, k_full_stamp);
}

// "MM/DD/YY", the time absent, as a configured date is read.
std::optional<Timestamp> read_date(const std::string& text) {
  return read_timestamp(text, k_date_stamp);
}

TEST(TimestampTest, WorkedValues) {
  struct Case {
    const char* text;
    Timestamp expected;
  };
  const Case cases[] = {
      {"01/01/70 00:00:00", 0},
      {"01/01/70 00:00:01", 1},
      {"01/01/70 00:01:00", 60},
      {"01/01/70 01:00:00", 3600},
      {"01/02/70 00:00:00", k_day},
      {"01/01/70 24:00:00", k_day},
      {"01/01/71 00:00:00", 365 * k_day},
      {"02/29/72 00:00:00", (365 + 365 + 31 + 28) * k_day},
      {"03/01/72 00:00:00", (365 + 365 + 31 + 28 + 1) * k_day},
      {"01/01/73 00:00:00", (365 + 365 + 366) * k_day},
      // 22 years before 1992, five of them leap years.
      {"01/15/92 00:00:00", (22 * 365 + 5 + 14) * k_day},
      {"01/15/92 23:59:59", (22 * 365 + 5 + 14) * k_day + 86399},
      {"02/29/91 00:00:00", (21 * 365 + 5 + 31 + 28) * k_day},
      {"03/01/91 00:00:00", (21 * 365 + 5 + 31 + 28) * k_day},
      {"04/31/92 00:00:00", (22 * 365 + 5 + 31 + 29 + 31 + 30) * k_day},
      {"05/01/92 00:00:00", (22 * 365 + 5 + 31 + 29 + 31 + 30) * k_day},
      {"11/31/92 00:00:00", (22 * 365 + 5 + 335) * k_day},
      {"12/01/92 00:00:00", (22 * 365 + 5 + 335) * k_day},
      {"12/31/71 24:00:00", 2 * 365 * k_day},
      {"12/31/99 24:59:59", (30 * 365 + 7) * k_day + 3599},
      // Years 00 to 69 count as 1970.
      {"01/01/00 00:00:00", 0},
      {"06/15/65 00:00:00", (31 + 28 + 31 + 30 + 31 + 14) * k_day},
      {"06/15/70 00:00:00", (31 + 28 + 31 + 30 + 31 + 14) * k_day},
      {"12/31/69 00:00:00", 364 * k_day},
      {"03/01/68 00:00:00", (31 + 28) * k_day},
  };
  for (const Case& c : cases) EXPECT_EQ(read_full(c.text), c.expected) << c.text;

  // Only the field columns are looked at.
  for (const char* text : {"01/15/92", "01-15-92", "01.15.92", "01x15x92 remark", "01/15/92\n"}) {
    EXPECT_EQ(read_date(text), (22 * 365 + 5 + 14) * k_day) << text;
  }
  // A session line of the log: hour at 10, minute at 13, no seconds.
  EXPECT_EQ(read_timestamp("01/02/70  01:02 Session Started\n", k_session_line_stamp),
            k_day + 3600 + 120);
}

TEST(TimestampTest, InvalidFieldsAreRefused) {
  struct Case {
    std::string text;
    int month_col;
    int day_col;
  };
  const Case cases[] = {
      {"00/15/92 00:00:00", 0, 3},
      {"13/15/92 00:00:00", 0, 3},
      {"01/00/92 00:00:00", 0, 3},
      {"01/32/92 00:00:00", 0, 3},
      {"02/30/92 00:00:00", 0, 3},
      {"02/31/92 00:00:00", 0, 3},
      {"02/30/91 00:00:00", 0, 3},
      {"01/15/92 25:00:00", 0, 3},
      {"01/15/92 00:60:00", 0, 3},
      {"01/15/92 00:00:60", 0, 3},
      {"01/15/92 99:99:99", 0, 3},
      {"01/ 5/92 00:00:00", 0, 3},
      {" 1/05/92 00:00:00", 0, 3},
      {"1/05/92 00:00:00", 0, 3},
      {"0a/15/92 00:00:00", 0, 3},
      {"01/15/9x 00:00:00", 0, 3},
      {"01/15/92 0:00:00", 0, 3},
      {"01/15/92 00:00:0", 0, 3},
      {"01/15/92 00:00:", 0, 3},
      {"01/15/92", 0, 3},
      {"", 0, 3},
      {std::string("01/15/92 00:00:\0"
                   "0",
                   17),
       0, 3},
      {"0\xB1/15/92 00:00:00", 0, 3},
      {"01/15/92 00:00:00", -1, 3},
      {"01/15/92 00:00:00", 0, -1},
  };
  for (const Case& c : cases) {
    StampColumns columns = k_full_stamp;
    columns.month = c.month_col;
    columns.day = c.day_col;
    EXPECT_EQ(read_timestamp(c.text, columns), std::nullopt)
        << "\"" << c.text << "\" " << c.month_col << " " << c.day_col;
  }
  for (const char* text : {"1/05/92", "01/15/9", "01/15", "01/1", ""}) {
    EXPECT_EQ(read_date(text), std::nullopt) << text;
  }
}

// The characters next to the digits, '/' just below '0' and ':' just above
// '9', are no digits in any place of any field: in a log's stamp, in a
// stamp with seconds and in a configuration's date.
TEST(TimestampTest, TheNeighboursOfTheDigitsAreNoDigits) {
  const std::string stamp = "01/15/92 10:20:30";
  for (const std::size_t place : {0, 1, 3, 4, 6, 7, 9, 10, 12, 13, 15, 16}) {
    for (const char neighbour : {'/', ':'}) {
      std::string text = stamp;
      text[place] = neighbour;
      EXPECT_EQ(read_timestamp(text, k_full_stamp), std::nullopt) << text;
      if (place < 8) {
        EXPECT_EQ(read_date(text.substr(0, 8)), std::nullopt) << text;
      }
    }
  }
  EXPECT_NE(read_timestamp(stamp, k_full_stamp), std::nullopt);
}

// Holds for 0 to 99; a larger value would give a tens character past '9'.
std::string two_digits(int value) {
  return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// A session line's stamp is read eight bytes at a time: the same result as
// field by field, for stamps valid and not, every byte of them in turn made
// a neighbour of the digits or any other byte.
TEST(TimestampTest, SessionStampsReadAsFieldByField) {
  std::mt19937 random(1207);
  const std::string bytes = "0123456789/: \x80\xFF\xB0\xB9";
  int valid = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text = two_digits(1 + static_cast<int>(random() % 13)) + "/" +
                       two_digits(static_cast<int>(random() % 33)) + "/" +
                       two_digits(static_cast<int>(random() % 100)) + "  " +
                       two_digits(static_cast<int>(random() % 26)) + ":" +
                       two_digits(static_cast<int>(random() % 61)) + std::string(random() % 4, 'x');
    if (round % 2 == 1) text[random() % 15] = bytes[random() % bytes.size()];
    if (round % 4 == 3) text[random() % text.size()] = static_cast<char>(random());
    const std::optional<Timestamp> expected =
        calendar_detail::read_timestamp_by_field(text, k_session_line_stamp);
    valid += expected.has_value();
    ASSERT_EQ(read_timestamp(text, k_session_line_stamp), expected) << text;
  }
  EXPECT_GT(valid, 2000);
  EXPECT_LT(valid, 18000);
}

// The word-wide reading tests the digits and the ranges of all the fields
// at once: every value of two digits in each field (the edges of every
// range among them, February's day 29 and 30 too), and every byte in every
// place of the stamp, read as field by field does.
TEST(TimestampTest, SessionStampsReadAsFieldByFieldForEveryFieldValueAndByte) {
  auto expect_same = [](const std::string& text) {
    ASSERT_EQ(read_timestamp(text, k_session_line_stamp),
              calendar_detail::read_timestamp_by_field(text, k_session_line_stamp))
        << text;
  };
  int valid = 0;
  for (int first = 0; first < 100; ++first) {
    for (int second = 0; second < 100; ++second) {
      // The month and the day, in a leap year and in a common one.
      for (const char* year : {"92", "93"}) {
        const std::string date = two_digits(first) + "/" + two_digits(second) + "/" + year;
        expect_same(date + "  12:34");
        valid += read_timestamp(date + "  12:34", k_session_line_stamp).has_value();
      }
      // The year, with the 29th of February; the hour and the minute.
      expect_same("02/29/" + two_digits(first) + "  " + two_digits(second) + ":00");
      expect_same("12/31/99  " + two_digits(first) + ":" + two_digits(second));
    }
  }
  // Days 1 to 31 of each month but February, 1 to 29 of February, in
  // either year: a day past its month's end is read, into the next month.
  EXPECT_EQ(valid, 2 * (11 * 31 + 29));
  const std::string stamp = "01/15/92  10:20 Session Started\n";
  for (std::size_t place = 0; place < 15; ++place) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string text = stamp;
      text[place] = static_cast<char>(byte);
      expect_same(text);
    }
  }
  EXPECT_EQ(read_timestamp(stamp, k_session_line_stamp),
            (22 * 365 + 5 + 14) * k_day + 10 * 3600 + 20 * 60);
}

// Whether check_date notes anything of `date`.
bool noted_by_warnings(std::string_view date) {
  Diagnostics diagnostics;
  check_date(diagnostics, 1, date);
  return diagnostics.count(WarningKind::YearBefore1970) +
             diagnostics.count(WarningKind::DateNotInCalendar) !=
         0;
}

// A session line's stamp is read with whether the date warnings note its
// date: for every date of two-digit fields, read eight bytes at a time and
// field by field, the reading says whether check_date notes the date's
// text, and the stamp is read_timestamp's.
TEST(TimestampTest, SessionStampsTellTheDatesThatAreNoted) {
  int read = 0;
  int noted = 0;
  for (int month = 0; month < 100; ++month) {
    for (int day = 0; day < 100; ++day) {
      for (int year = 0; year < 100; ++year) {
        const std::string text =
            two_digits(month) + "/" + two_digits(day) + "/" + two_digits(year) + "  23:59";
        const std::optional<Timestamp> expected = read_timestamp(text, k_session_line_stamp);
        const bool expected_noted = expected && noted_by_warnings(text.substr(0, 8));
        const StampReading reading = !expected        ? StampReading::Unread
                                     : expected_noted ? StampReading::DateNoted
                                                      : StampReading::Usual;
        Timestamp time = -1;
        ASSERT_EQ(read_session_line_stamp(text, time), reading) << text;
        Timestamp by_field = -1;
        ASSERT_EQ(calendar_detail::read_session_stamp_by_field(text, by_field), reading) << text;
        if (!expected) continue;
        ++read;
        noted += expected_noted;
        ASSERT_EQ(time, *expected) << text;
        ASSERT_EQ(by_field, *expected) << text;
      }
    }
  }
  // Every year has 11 * 31 + 29 dates that are read; those of 00 to 69 are
  // all noted, and of 70 to 99 the 31sts of four months and February 29
  // of the years that are not leap years (23 of them).
  EXPECT_EQ(read, 100 * (11 * 31 + 29));
  EXPECT_EQ(noted, 70 * (11 * 31 + 29) + 30 * 4 + 23);
}

TEST(TimestampTest, EveryDateOf1970To1999RoundTrips) {
  const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  Timestamp expected = 0;
  for (int year = 70; year <= 99; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const int length = lengths[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0);
      for (int day = 1; day <= length; ++day) {
        const std::string text = two_digits(month) + "/" + two_digits(day) + "/" + two_digits(year);
        ASSERT_EQ(read_date(text), expected) << text;
        const Timestamp t = expected;
        for (const Timestamp moment : {t, t + 86399}) {
          const CalendarFields f = timestamp_to_calendar(moment);
          ASSERT_EQ(f.month, month) << text;
          ASSERT_EQ(f.day, day) << text;
          ASSERT_EQ(f.year, year) << text;
        }
        const CalendarFields end = timestamp_to_calendar(t + 86399);
        ASSERT_EQ(end.hour, 23) << text;
        ASSERT_EQ(end.minute, 59) << text;
        ASSERT_EQ(end.second, 59) << text;
        ASSERT_EQ(day_number(year, month, day), expected / k_day + 1) << text;
        ASSERT_EQ(date_text(t), text);
        ASSERT_EQ(date_text(t + 86399), text);
        expected += k_day;
      }
    }
  }
}

TEST(TimestampTest, CalendarFieldsOfATimestamp) {
  const CalendarFields f = timestamp_to_calendar(k_day + 3600 + 2 * 60 + 3);
  EXPECT_EQ(f.year, 70);
  EXPECT_EQ(f.month, 1);
  EXPECT_EQ(f.day, 2);
  EXPECT_EQ(f.hour, 1);
  EXPECT_EQ(f.minute, 2);
  EXPECT_EQ(f.second, 3);

  const CalendarFields end = timestamp_to_calendar(*read_date("01/15/92") + 86399);
  EXPECT_EQ(end.month, 1);
  EXPECT_EQ(end.day, 15);
  EXPECT_EQ(end.year, 92);
}

TEST(TimestampTest, FieldsArithmetic) {
  EXPECT_EQ(timestamp_at(70, 1, 2, 1, 2, 3), k_day + 3600 + 120 + 3);
  EXPECT_EQ(timestamp_at(72, 3, 1, 24, 0, 0), (365 + 365 + 31 + 29 + 1) * k_day);

  struct Case {
    int year, month, day, expected;
  };
  const Case cases[] = {
      {70, 1, 1, 1},
      {70, 12, 31, 365},
      {71, 1, 1, 366},
      {72, 2, 29, 365 + 365 + 60},
      {70, 3, 1, 60},
      {72, 3, 1, 730 + 61},
      {65, 6, 15, 166},
      {60, 3, 1, 60},
      {99, 12, 31, 30 * 365 + 7},
      {92, 4, 31, 22 * 365 + 5 + 31 + 29 + 31 + 31},
      // The edges of the years and months that are looked up, and past them.
      {0, 2, 29, 60},
      {100, 1, 1, 30 * 365 + 7 + 1},
      {100, 3, 1, 30 * 365 + 7 + 31 + 29 + 1},
      {101, 1, 1, 30 * 365 + 7 + 366 + 1},
      {99, 13, 1, 30 * 365 + 7 + 1},
      {75, 0, 5, 5 * 365 + 1 + 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(day_number(c.year, c.month, c.day), c.expected)
        << c.month << "/" << c.day << "/" << c.year;
  }
}

TEST(TimestampTest, DateText) {
  struct Case {
    int month, day, year;
    const char* expected;
  };
  const Case cases[] = {
      {1, 5, 92, "01/05/92"},
      {12, 31, 99, "12/31/99"},
      {10, 1, 0, "10/01/00"},
      {2, 29, 126, "02/29/126"},  // a clock's year past 1999 is printed whole
  };
  for (const Case& c : cases) EXPECT_EQ(date_text(c.month, c.day, c.year), c.expected);
  // A day's last second is still that day; hour 24 is the next day.
  EXPECT_EQ(date_text(*read_full("01/15/92 23:59:59")), "01/15/92");
  EXPECT_EQ(date_text(*read_full("01/15/92 24:00:00")), "01/16/92");
  EXPECT_EQ(date_text(*read_date("04/31/92")), "05/01/92");  // carried into the next month
}

TEST(TimestampTest, LeapYears) {
  // Years count from 1900 and follow the full Gregorian rule: 100 is 2000 and 500 is 2400, both
  // leap years, while 0, 200 and 300 are century years without a leap day.
  for (int year : {72, 76, 88, 92, 96, 100, 104, 500}) EXPECT_TRUE(is_leap_year(year)) << year;
  for (int year : {0, 70, 71, 73, 90, 99, 101, 200, 201, 300})
    EXPECT_FALSE(is_leap_year(year)) << year;
}

}  // namespace
}  // namespace tavrin
