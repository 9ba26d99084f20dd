// A local date and time of day, as the report's title shows it.
#pragma once

namespace tavrin {

struct LocalTime {
  int hour = 0;
  int minute = 0;
  int month = 1;  // 1 to 12
  int day = 1;
  int year = 70;  // years since 1900
};

}  // namespace tavrin
