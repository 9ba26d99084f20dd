// A local date and time of day, as the report's title shows it. One form
// of the clock per system (local_time_posix.cpp, local_time_windows.cpp).
#pragma once

namespace tavrin {

struct LocalTime {
  int hour = 0;
  int minute = 0;
  int month = 1;  // 1 to 12
  int day = 1;
  int year = 70;  // years since 1900
};

LocalTime local_time_now();

}  // namespace tavrin
