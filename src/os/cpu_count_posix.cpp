// The CPUs on a POSIX system: Linux tells the affinity mask and lets a
// thread choose its CPU; elsewhere the thread stays where the system puts it.
#include "os/cpu_count.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace tavrin {

std::size_t usable_cpus() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<std::size_t>(count);
  }
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

int current_cpu() {
#if defined(__linux__)
  return sched_getcpu();
#else
  return -1;
#endif
}

int start_apart(std::size_t index, int busy) {
#if defined(__linux__)
  cpu_set_t all;
  CPU_ZERO(&all);
  if (sched_getaffinity(0, sizeof all, &all) != 0) return -1;
  const bool skip = busy >= 0 && busy < CPU_SETSIZE && CPU_ISSET(busy, &all);
  const int others = CPU_COUNT(&all) - (skip ? 1 : 0);
  if (others <= 0) return -1;
  auto left = static_cast<int>(index % static_cast<std::size_t>(others));
  int chosen = -1;
  for (int cpu = 0; cpu < CPU_SETSIZE && chosen < 0; ++cpu) {
    if (!CPU_ISSET(cpu, &all) || (skip && cpu == busy)) continue;
    if (left-- == 0) chosen = cpu;
  }
  if (chosen < 0) return -1;
  // A mask of the one CPU moves the thread there before the call returns;
  // the whole mask again lets it go where the system sends it later.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(chosen, &one);
  if (sched_setaffinity(0, sizeof one, &one) != 0) return -1;
  sched_setaffinity(0, sizeof all, &all);
  return chosen;
#else
  (void)index;
  (void)busy;
  return -1;
#endif
}

}  // namespace tavrin
