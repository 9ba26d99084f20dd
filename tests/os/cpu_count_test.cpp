#include "os/cpu_count.h"

#include <gtest/gtest.h>

#include <thread>

namespace tavrin {
namespace {

// On any system: a thread sent apart goes to a CPU other than the busy one,
// or stays where it is, and the process may use the same CPUs as before.
TEST(CpuCount, AThreadSentApartLeavesTheBusyCpu) {
  const std::size_t cpus = usable_cpus();
  std::thread([cpus] {
    for (std::size_t index = 0; index < 2 * cpus; ++index) {
      const int busy = current_cpu();
      const int moved = start_apart(index, busy);
      if (moved >= 0) {
        EXPECT_NE(moved, busy) << "index " << index;
      }
      if (cpus == 1) {
        EXPECT_EQ(moved, -1);
      }
      EXPECT_EQ(usable_cpus(), cpus);
    }
  }).join();
}

}  // namespace
}  // namespace tavrin
