// The CPUs the program may run on, and where its threads start on them. One
// form per system (cpu_count_posix.cpp, cpu_count_windows.cpp).
#pragma once

#include <cstddef>

namespace tavrin {

// The CPUs of this process's affinity mask where the system has one to ask,
// else what the standard library knows of the machine; at least 1.
std::size_t usable_cpus();

// The CPU the calling thread runs on now, as the system numbers them; -1
// where the system does not tell.
int current_cpu();

// Moves the calling thread to the `index`-th of the process's CPUs other
// than `busy` (counted round), and leaves it free to run on any of them, as
// before. Returns the CPU it moved to; -1 where it did nothing (the system
// does not say, or there is no other CPU).
//
// A thread that a busy thread starts is often put on that thread's CPU, and
// two threads that take turns to wake each other can stay there together:
// a helper thread that starts where it is sent does not.
int start_apart(std::size_t index, int busy);

}  // namespace tavrin
