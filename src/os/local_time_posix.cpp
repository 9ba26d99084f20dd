// The local time on a POSIX system, in the zone the environment sets (TZ).
#include "os/local_time.h"

#include <ctime>

namespace tavrin {

LocalTime local_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return {parts.tm_hour, parts.tm_min, parts.tm_mon + 1, parts.tm_mday, parts.tm_year};
}

}  // namespace tavrin
