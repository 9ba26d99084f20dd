// The CPUs on Windows: the process's affinity mask, of the processor group
// the process runs in.
#include "os/cpu_count.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <thread>

#include "os/windows_api.h"

namespace tavrin {

std::size_t usable_cpus() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<std::size_t>(std::popcount(static_cast<std::uint64_t>(process)));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

int current_cpu() { return static_cast<int>(GetCurrentProcessorNumber()); }

int start_apart(std::size_t index, int busy) {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return -1;
  const auto all = static_cast<std::uint64_t>(process);
  const std::uint64_t busy_bit =
      busy >= 0 && busy < 64 ? std::uint64_t{1} << static_cast<unsigned>(busy) : 0;
  std::uint64_t others = all & ~busy_bit;
  const int count = std::popcount(others);
  if (count == 0) return -1;
  for (std::size_t left = index % static_cast<std::size_t>(count); left > 0; --left) {
    others &= others - 1;
  }
  const int chosen = std::countr_zero(others);
  const HANDLE thread = GetCurrentThread();
  if (SetThreadAffinityMask(thread, static_cast<DWORD_PTR>(std::uint64_t{1} << chosen)) == 0) {
    return -1;
  }
  // A mask without the CPU the thread runs on moves it at once; the whole
  // mask again lets it go where the system sends it later.
  SetThreadAffinityMask(thread, process);
  return chosen;
}

}  // namespace tavrin
