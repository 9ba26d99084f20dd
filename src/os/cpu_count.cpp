#include "log/ordered_work.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#elif defined(_WIN32)
#include <bit>

#include "os/windows_api.h"
#endif

namespace tavrin {

namespace {

// The CPUs this process may run on: its affinity mask where the system has
// one to ask, else what the standard library knows of the machine.
std::size_t usable_cpus() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<std::size_t>(count);
  }
#elif defined(_WIN32)
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<std::size_t>(std::popcount(static_cast<std::uint64_t>(process)));
  }
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

// A whole number written in decimal digits alone, at most k_max_threads;
// 0 for anything else (nothing, an empty text, a sign, blanks, letters).
std::size_t thread_setting(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  std::size_t value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return 0;
    value = std::min(value * 10 + static_cast<std::size_t>(*c - '0'), k_max_threads);
  }
  return value;
}

}  // namespace

std::size_t thread_count_from(const char* setting, std::size_t cpus) {
  if (const std::size_t set = thread_setting(setting); set > 0) return set;
  return std::clamp<std::size_t>(cpus, 1, k_max_threads);
}

std::size_t default_thread_count() { return thread_count_from(std::getenv("TAVRIN_THREADS"), usable_cpus()); }

}  // namespace tavrin
