#include "calendar/timestamp.h"

#include <gtest/gtest.h>

#include <string>

#include "base/fatal_error.h"

namespace tavrin {
namespace {

constexpr Timestamp k_day = 86400;

// "MM/DD/YY HH:MM:SS", every field present.
Timestamp parse_full(const std::string& text) { return parse_timestamp(text, 0, 3, 6, 9, 12, 15); }

// "MM/DD/YY", the time absent, as a configured date is read.
Timestamp parse_date(const std::string& text) { return parse_timestamp(text, 0, 3, 6, -1, -1, -1); }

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
  for (const Case& c : cases) EXPECT_EQ(parse_full(c.text), c.expected) << c.text;

  // Only the field columns are looked at.
  for (const char* text : {"01/15/92", "01-15-92", "01.15.92", "01x15x92 remark", "01/15/92\n"}) {
    EXPECT_EQ(parse_date(text), (22 * 365 + 5 + 14) * k_day) << text;
  }
  // The log reader's columns: hour at 10, minute at 13, no seconds.
  EXPECT_EQ(parse_timestamp("01/02/70  01:02 Session Started\n", 0, 3, 6, 10, 13, -1),
            k_day + 3600 + 120);
}

TEST(TimestampTest, InvalidFieldsAreFatal) {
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
    try {
      parse_timestamp(c.text, c.month_col, c.day_col, 6, 9, 12, 15);
      ADD_FAILURE() << "accepted \"" << c.text << "\" " << c.month_col << " " << c.day_col;
    } catch (const FatalError& error) {
      EXPECT_EQ(error.code(), ErrorCode::InvalidDate) << c.text;
      EXPECT_EQ(error.line_number(), 0) << c.text;
    }
  }
  for (const char* text : {"1/05/92", "01/15/9", "01/15", "01/1", ""}) {
    EXPECT_THROW(parse_date(text), FatalError) << text;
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
      Timestamp t = 7;
      EXPECT_FALSE(read_timestamp(text, 0, 3, 6, 9, 12, 15, t)) << text;
      EXPECT_EQ(t, 7) << text;
      EXPECT_THROW(parse_timestamp(text, 0, 3, 6, 9, 12, 15), FatalError) << text;
      if (place < 8) {
        EXPECT_THROW(parse_date(text.substr(0, 8)), FatalError) << text;
      }
    }
  }
  Timestamp t = 0;
  EXPECT_TRUE(read_timestamp(stamp, 0, 3, 6, 9, 12, 15, t));
}

std::string two_digits(int value) {
  return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

TEST(TimestampTest, EveryDateOf1970To1999RoundTrips) {
  const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  Timestamp expected = 0;
  for (int year = 70; year <= 99; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const int length = lengths[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0);
      for (int day = 1; day <= length; ++day) {
        const std::string text = two_digits(month) + "/" + two_digits(day) + "/" + two_digits(year);
        const Timestamp t = parse_date(text);
        ASSERT_EQ(t, expected) << text;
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
        ASSERT_EQ(day_number(day, month, year), expected / k_day + 1) << text;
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

  const CalendarFields end = timestamp_to_calendar(parse_date("01/15/92") + 86399);
  EXPECT_EQ(end.month, 1);
  EXPECT_EQ(end.day, 15);
  EXPECT_EQ(end.year, 92);
}

TEST(TimestampTest, FieldsArithmetic) {
  EXPECT_EQ(timestamp_from_fields(2, 1, 70, 3, 2, 1), k_day + 3600 + 120 + 3);
  EXPECT_EQ(timestamp_from_fields(1, 3, 72, 0, 0, 24), (365 + 365 + 31 + 29 + 1) * k_day);

  struct Case {
    int day, month, year, expected;
  };
  const Case cases[] = {
      {1, 1, 70, 1},
      {31, 12, 70, 365},
      {1, 1, 71, 366},
      {29, 2, 72, 365 + 365 + 60},
      {1, 3, 70, 60},
      {1, 3, 72, 730 + 61},
      {15, 6, 65, 166},
      {1, 3, 60, 60},
      {31, 12, 99, 30 * 365 + 7},
      {31, 4, 92, 22 * 365 + 5 + 31 + 29 + 31 + 31},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(day_number(c.day, c.month, c.year), c.expected)
        << c.month << "/" << c.day << "/" << c.year;
  }
}

TEST(TimestampTest, LeapYears) {
  for (int year : {72, 76, 88, 92, 96, 100, 104, 500}) EXPECT_TRUE(is_leap_year(year)) << year;
  for (int year : {0, 70, 71, 73, 90, 99, 101, 200, 201, 300})
    EXPECT_FALSE(is_leap_year(year)) << year;
}

}  // namespace
}  // namespace tavrin
