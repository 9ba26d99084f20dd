#include "os/local_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

namespace tavrin {
namespace {

// Sets TZ while it lives, and puts the old value back.
class ZoneSetting {
 public:
  explicit ZoneSetting(const char* zone) {
    if (const char* old = std::getenv("TZ")) {
      had_ = true;
      saved_ = old;
    }
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneSetting() {
    if (had_) {
      ::setenv("TZ", saved_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  ZoneSetting(const ZoneSetting&) = delete;
  ZoneSetting& operator=(const ZoneSetting&) = delete;

 private:
  bool had_ = false;
  std::string saved_;
};

// local_time_now(), and a moment in the same minute.
std::pair<LocalTime, std::time_t> now_with_moment() {
  for (int attempt = 0;; ++attempt) {
    const std::time_t before = std::time(nullptr);
    const LocalTime now = local_time_now();
    const std::time_t after = std::time(nullptr);
    if (before / 60 == after / 60 || attempt == 5) return {now, before};
  }
}

// The fields of `parts` as the title shows them, read from the C library's
// own formatting: month 01 to 12, the year in full.
LocalTime shown(const std::tm& parts) {
  char text[64];
  EXPECT_GT(std::strftime(text, sizeof text, "%H %M %m %d %Y", &parts), 0u);
  int hour = -1, minute = -1, month = -1, day = -1, year = -1;
  EXPECT_EQ(std::sscanf(text, "%d %d %d %d %d", &hour, &minute, &month, &day, &year), 5) << text;
  return {hour, minute, month, day, year - 1900};
}

std::string text_of(const LocalTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%02d:%02d on %02d/%02d/%02d", t.hour, t.minute, t.month, t.day,
                t.year);
  return text;
}

TEST(LocalTimeNow, IsTheLocalTimeOfTheMoment) {
  const auto [now, moment] = now_with_moment();
  std::tm parts{};
  ASSERT_NE(::localtime_r(&moment, &parts), nullptr);
  EXPECT_EQ(text_of(now), text_of(shown(parts)));
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_GE(now.year, 125);  // years since 1900: 2025 and later
}

// In zones set by TZ, the same moment in universal time, moved by the
// zone's offset, so that the check does not depend on the machine's zone.
TEST(LocalTimeNow, FollowsTheZoneInTz) {
  struct Zone {
    const char* tz;
    std::time_t east_of_utc;
  };
  const Zone zones[] = {{"UTC0", 0}, {"XST-5:30", 5 * 3600 + 30 * 60}, {"YST+11", -11 * 3600}};
  for (const Zone& zone : zones) {
    SCOPED_TRACE(zone.tz);
    const ZoneSetting setting(zone.tz);
    const auto [now, moment] = now_with_moment();
    const std::time_t local = moment + zone.east_of_utc;
    std::tm parts{};
    ASSERT_NE(::gmtime_r(&local, &parts), nullptr);
    EXPECT_EQ(text_of(now), text_of(shown(parts)));
  }
}

}  // namespace
}  // namespace tavrin
