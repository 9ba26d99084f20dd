// The number of CPUs the program may run on.
#pragma once

#include <cstddef>

namespace tavrin {

// The CPUs of this process's affinity mask where the system has one to ask,
// else what the standard library knows of the machine; at least 1.
std::size_t usable_cpus();

}  // namespace tavrin
