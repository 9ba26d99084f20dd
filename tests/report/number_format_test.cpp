#include "report/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tavrin {
namespace {

struct NumberCase {
  double value;
  const char* text;
};

TEST(RenderNumber, Table) {
  const NumberCase cases[] = {
      {0.0, "0"},
      {7.0, "7"},
      {999.0, "999"},
      {1000.0, "1,000"},
      {12345.0, "12,345"},
      {123456.0, "123,456"},
      {1234567.0, "1,234,567"},
      {65535.0, "65,535"},
      {4294967295.0, "4,294,967,295"},
      {12.5, "12.5"},
      {0.5, "0.5"},
      {1234.5, "1,234.5"},
      {1234.125, "1,234.125"},
      // The double nearest to 0.1 carries all 18 significant digits.
      {0.1, "0.100000000000000006"},
      {0.0001, "0.000100000000000000005"},
      // The fraction gets no commas however long it is.
      {12345678.9, "12,345,678.9000000004"},
      {1e16, "10,000,000,000,000,000"},  // 22 characters, a whole report field
      {1e17, "100,000,000,000,000,000"},
      {1e20, "100,000,000,000,000,000,000"},
      // Exactly 123456789012345683968: digits after the 18th become zeros,
      // the 18th rounded up from the 19th.
      {123456789012345678901.0, "123,456,789,012,345,684,000"},
      // 2^60 = 1152921504606846976.
      {1152921504606846976.0, "1,152,921,504,606,846,980"},
      // Exact ties at the 19th digit go to the even neighbour.
      {1000000000000000.125, "1,000,000,000,000,000.12"},
      {1000000000000000.375, "1,000,000,000,000,000.38"},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(render_number(c.value), c.text) << "value " << c.value;
  }
}

TEST(RenderNumber, WholeSumHasNoPoint) {
  double sum = 0.0;
  for (double amount : {600.0, 250.5, 149.25, 0.25}) sum += amount;
  ASSERT_EQ(sum, 1000.0);
  EXPECT_EQ(render_number(sum), "1,000");
}

// The figures printf would give on a C library that rounds exactly; some
// do not (ties, long integer parts), which is why the report does not use
// printf for them.
TEST(FixedPoint, Table) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {0.0, 4, "0.0000"},
      {100.0, 4, "100.0000"},
      {4.528301886792453, 4, "4.5283"},
      // Exact ties go to the even neighbour.
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {2.5, 0, "2"},
      {1.5, 0, "2"},
      // Written ties that the double holds a little below or above.
      {2.675, 2, "2.67"},
      {1.005, 2, "1.00"},
      {0.00005, 4, "0.0001"},
      {33.33335, 4, "33.3334"},
      {99999.995, 2, "99999.99"},
      // Every digit of the integer part, not 17 and then zeros.
      {1180591620717411303424.0, 2, "1180591620717411303424.00"},
      {HUGE_VAL, 4, "inf"},
      {-HUGE_VAL, 2, "-inf"},
      {nan, 4, "nan"},
      {-nan, 4, "nan"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixed_point(c.value, c.decimals), c.text) << c.value << " to " << c.decimals;
  }
  EXPECT_EQ(render_number(HUGE_VAL), "inf");
  EXPECT_EQ(render_number(-nan), "nan");
}

TEST(RoundTripNumber, Table) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {1000.0, "1000"},
      {-1234.0, "-1234"},
      {9007199254740991.0, "9007199254740991"},  // 2^53 - 1, the largest of the integers' way
      {-9007199254740991.0, "-9007199254740991"},
      {9007199254740992.0, "9007199254740992"},
      {1234567.5, "1234567.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {100.0 / 3.0, "33.333333333333336"},
      {1e-7, "0.0000001"},
      {1180591620717411303424.0, "1180591620717411303424"},  // 2^70, exactly
      {1e21, "1000000000000000000000"},
      {HUGE_VAL, "inf"},
      {-HUGE_VAL, "-inf"},
      {std::nan(""), "nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(round_trip_number(c.value), c.text) << c.text;
  // Every digit of the largest double, none lost to a buffer.
  EXPECT_EQ(round_trip_number(1.7976931348623157e308).size(), 309u);
  EXPECT_EQ(round_trip_number(5e-324), "0." + std::string(323, '0') + "5");
}

TEST(ZeroPadded, Table) {
  struct Case {
    std::int64_t value;
    std::size_t width;
    const char* text;
  };
  const Case cases[] = {
      {0, 2, "00"},          {7, 2, "07"},  {59, 2, "59"},  {123, 2, "123"},
      {596523, 2, "596523"}, {-5, 2, "-5"}, {-5, 3, "-05"}, {7, 0, "7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zero_padded(c.value, c.width), c.text) << c.value << " in " << c.width;
  }
}

}  // namespace
}  // namespace tavrin
