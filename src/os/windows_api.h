// The Windows API as the operating system's Windows forms include it:
// without the rarely used parts and without the min and max macros that
// would clash with the standard library's; and the size of one read or
// write call.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstddef>

namespace tavrin {

// The most one ReadFile or WriteFile call is asked for: well inside a DWORD.
inline constexpr std::size_t k_call_limit = std::size_t{1} << 30;

// How much of `size` one call is asked for.
inline DWORD call_size(std::size_t size) {
  return static_cast<DWORD>(size < k_call_limit ? size : k_call_limit);
}

}  // namespace tavrin
