// For tests: a regular file whose size, as it was when opened, is not what
// it holds by the time it is read: it has shrunk or grown since.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "os/byte_source.h"

namespace tavrin {

// Holds `bytes` and says it held `opened` bytes when opened.
class ResizedFile : public ByteSource, public PositionalSource {
 public:
  ResizedFile(std::string_view bytes, std::uint64_t opened) : bytes_(bytes), opened_(opened) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t n = read_at(at_, buffer, size);
    at_ += n;
    return n;
  }
  const PositionalSource* positional() const override { return this; }
  std::uint64_t size() const override { return opened_; }
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) const override {
    if (offset >= bytes_.size()) return 0;
    const auto at = static_cast<std::size_t>(offset);
    const std::size_t n = std::min(size, bytes_.size() - at);
    std::copy_n(bytes_.data() + at, n, buffer);
    return n;
  }

 private:
  std::string_view bytes_;
  std::uint64_t opened_;
  std::size_t at_ = 0;
};

}  // namespace tavrin
