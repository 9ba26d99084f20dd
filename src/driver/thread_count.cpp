#include "driver/thread_count.h"

#include <algorithm>

namespace tavrin {

namespace {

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

}  // namespace tavrin
