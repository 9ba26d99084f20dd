// The local time on Windows.
#include "os/local_time.h"

#include "os/windows_api.h"

namespace tavrin {

LocalTime local_time_now() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wHour, now.wMinute, now.wMonth, now.wDay, now.wYear - 1900};
}

}  // namespace tavrin
