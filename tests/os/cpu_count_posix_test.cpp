#include "os/cpu_count.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace tavrin {
namespace {

#if defined(__linux__)

std::vector<int> cpus_of(const cpu_set_t& set) {
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  }
  return cpus;
}

cpu_set_t own_mask() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  return set;
}

// The helpers of a reading, started in turn by one thread, go one to each
// of the other CPUs, round again when there are more of them, and each is
// left free to run on every CPU of the process afterwards.
TEST(CpuCountPosix, HelpersStartOnTheOtherCpusInTurn) {
  std::thread([] {
    const cpu_set_t before = own_mask();
    const std::vector<int> all = cpus_of(before);
    if (all.size() < 2) GTEST_SKIP() << "one CPU";
    for (int busy : {all.front(), all.back(), -1}) {
      const std::size_t others = busy < 0 ? all.size() : all.size() - 1;
      std::set<int> seen;
      for (std::size_t index = 0; index < 2 * others; ++index) {
        const int moved = start_apart(index, busy);
        ASSERT_GE(moved, 0) << "index " << index;
        EXPECT_NE(moved, busy);
        EXPECT_TRUE(CPU_ISSET(moved, &before)) << moved;
        if (index < others) {
          EXPECT_TRUE(seen.insert(moved).second) << "CPU " << moved << " twice";
        } else {
          EXPECT_EQ(seen.count(moved), 1u) << "round again: CPU " << moved;
        }
        const cpu_set_t after = own_mask();
        EXPECT_TRUE(CPU_EQUAL(&before, &after)) << "index " << index;
      }
      EXPECT_EQ(seen.size(), others);
    }
  }).join();
}

// A thread that may run on one CPU only stays there.
TEST(CpuCountPosix, OneCpuLeavesNowhereElseToGo) {
  std::thread([] {
    const cpu_set_t before = own_mask();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpus_of(before).front(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(start_apart(0, cpus_of(before).front()), -1);
    EXPECT_EQ(start_apart(3, -1), cpus_of(before).front());
    const cpu_set_t after = own_mask();
    EXPECT_TRUE(CPU_EQUAL(&one, &after));
  }).join();
}

#endif

}  // namespace
}  // namespace tavrin
