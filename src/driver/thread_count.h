// How many threads read a big log: the program's one thread setting, worked
// out once by main from the environment and the machine.
#pragma once

#include <cstddef>

namespace tavrin {

inline constexpr std::size_t k_max_threads = 64;

// The whole number `setting` (TAVRIN_THREADS; null when the variable is not
// set) holds, when it holds one from 1 on (at most k_max_threads), else
// `cpus` (at least 1, at most k_max_threads). A value of 0 or one that is
// not written in digits alone is passed over.
std::size_t thread_count_from(const char* setting, std::size_t cpus);

}  // namespace tavrin
