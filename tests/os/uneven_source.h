// For tests: bytes held in memory, handed out in reads whose sizes follow a
// pattern over and over, the way a pipe or a slow device hands them out.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "os/byte_source.h"

namespace tavrin {

class UnevenSource : public ByteSource {
 public:
  // Every size in `pattern` is at least 1.
  UnevenSource(std::string_view bytes, std::vector<std::size_t> pattern)
      : bytes_(bytes), pattern_(std::move(pattern)) {}

  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t wanted = pattern_[next_];
    next_ = (next_ + 1) % pattern_.size();
    const std::size_t n = std::min({size, wanted, bytes_.size()});
    if (n > 0) std::memcpy(buffer, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view bytes_;
  std::vector<std::size_t> pattern_;
  std::size_t next_ = 0;
};

// Patterns that put the read boundaries everywhere: single bytes, odd sizes,
// and sizes around the 64-byte words and the 80-byte pieces of the reader.
inline const std::vector<std::vector<std::size_t>>& uneven_patterns() {
  static const std::vector<std::vector<std::size_t>> patterns = {
      {1}, {2}, {3}, {7}, {1, 7, 3, 64}, {64, 1, 1, 79, 80, 81, 2}, {5, 13, 1, 200, 63, 65},
  };
  return patterns;
}

}  // namespace tavrin
