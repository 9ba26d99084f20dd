// For tests: one allocation of the calling thread made to fail with
// std::bad_alloc, as where memory runs out, wherever it comes. The test
// program's operator new is replaced for this (failing_allocation.cpp);
// without a failure armed, allocations go through as usual.
#pragma once

#include <cstddef>

namespace tavrin {

// The calling thread's allocation `index`, counted from 0 from this call
// on, throws std::bad_alloc; those before and after it go through. Other
// threads' allocations are not counted and go through.
void fail_allocation(std::size_t index);

// Whether the failure armed on this thread came; none is armed afterwards.
bool allocation_failed();

}  // namespace tavrin
