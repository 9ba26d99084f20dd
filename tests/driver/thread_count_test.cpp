/*
 * Checks a table of setting strings and CPU counts against thread_count_from: an all-digit setting
 * above zero wins, capped at 64; otherwise the CPU count is used, held between 1 and 64.
 */
#include "driver/thread_count.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

TEST(ThreadCount, SettingOrCpus) {
  struct Case {
    const char* setting;
    std::size_t cpus;
    std::size_t expected;
  };
  // The twenty-digit setting exceeds 64 bits, so overflow must give the cap of 64, not wrap or
  // fall back to the 2 CPUs.
  const Case cases[] = {
      {nullptr, 15, 15},
      {"1", 15, 1},
      {"2", 15, 2},
      {"007", 15, 7},
      {"64", 2, 64},
      {"65", 2, 64},
      {"99999999999999999999", 2, 64},
      {"0", 15, 15},
      {"", 15, 15},
      {" 4", 15, 15},
      {"4 ", 15, 15},
      {"-4", 15, 15},
      {"+4", 15, 15},
      {"four", 15, 15},
      {"4x", 15, 15},
      {"0x10", 15, 15},
      {nullptr, 0, 1},
      {nullptr, 200, 64},
  };
  for (const Case& c : cases) {
    // Every row fails at this same line, so the message carries the inputs to tell which one
    // broke.
    EXPECT_EQ(thread_count_from(c.setting, c.cpus), c.expected)
        << (c.setting != nullptr ? c.setting : "(not set)") << ", " << c.cpus << " CPUs";
  }
}

}  // namespace
}  // namespace tavrin
