// For tests: bytes held in memory that cannot be read from some offset on,
// as a file (read front to back and at offsets) or as a pipe.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "os/byte_source.h"

namespace tavrin {

// Positions from `fail_at` on cannot be read, front to back or, unless the
// file is a pipe, at an offset.
class FailingFile : public ByteSource, public PositionalSource {
 public:
  FailingFile(std::string_view bytes, std::size_t fail_at, bool pipe = false)
      : bytes_(bytes), fail_at_(fail_at), pipe_(pipe) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t n = read_at(at_, buffer, size);
    at_ += n;
    return n;
  }
  const PositionalSource* positional() const override { return pipe_ ? nullptr : this; }
  std::uint64_t size() const override { return bytes_.size(); }
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) const override {
    if (offset >= fail_at_ && offset < bytes_.size()) throw ReadFailure("device error");
    const auto at = static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes_.size()));
    const std::size_t n = std::min({size, bytes_.size() - at, fail_at_ > at ? fail_at_ - at : 0});
    std::copy_n(bytes_.data() + at, n, buffer);
    return n;
  }

 private:
  std::string_view bytes_;
  std::size_t fail_at_;
  bool pipe_;
  std::size_t at_ = 0;
};

}  // namespace tavrin
