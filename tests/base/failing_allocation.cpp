#include "base/failing_allocation.h"

#include <cstdlib>
#include <new>

namespace tavrin {

namespace {

// Constant-initialised, so that reading them needs no allocation of their own.
thread_local bool t_armed = false;
thread_local std::size_t t_left = 0;  // allocations that go through before the failure
thread_local bool t_failed = false;

}  // namespace

void fail_allocation(std::size_t index) {
  t_armed = true;
  t_left = index;
  t_failed = false;
}

bool allocation_failed() {
  t_armed = false;
  return t_failed;
}

}  // namespace tavrin

// The replaced allocation functions: malloc and free, and the armed failure.
// The aligned forms keep the library's own, which pair with each other.
void* operator new(std::size_t size) {
  if (tavrin::t_armed) {
    if (tavrin::t_left == 0) {
      tavrin::t_armed = false;
      tavrin::t_failed = true;
      throw std::bad_alloc();
    }
    --tavrin::t_left;
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
