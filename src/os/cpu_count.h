// The number of CPUs the program may run on. One form per system
// (cpu_count_posix.cpp, cpu_count_windows.cpp).
#pragma once

#include <cstddef>

namespace tavrin {

// The CPUs of this process's affinity mask where the system has one to ask,
// else what the standard library knows of the machine; at least 1.
std::size_t usable_cpus();

}  // namespace tavrin
