/*
 * Two wrappers pass another source's reads through, one checking for an early end and one counting
 * bytes; the memory source keeps its front-to-back position apart from reads at offsets.
 */
#include "os/byte_source.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tavrin {

ReadFailure shrank_failure(std::uint64_t opened, std::uint64_t reached) {
  return ReadFailure("the file shrank while it was read: it held " + std::to_string(opened) +
                     " bytes when opened and ended after " + std::to_string(reached));
}

std::size_t SizeCheckedSource::read(char* buffer, std::size_t size) {
  const std::size_t n = source_.read(buffer, size);
  // A request for 0 bytes also returns 0, so it is not taken for the end. With 100 bytes at
  // opening and 60 delivered, the end throws.
  if (n == 0 && size > 0) {
    const PositionalSource* file = source_.positional();
    if (file != nullptr && delivered_ < file->size())
      throw shrank_failure(file->size(), delivered_);
  }
  delivered_ += n;
  return n;
}

std::size_t MemorySource::read(char* buffer, std::size_t size) {
  const std::size_t n = std::min({size, chunk_, unread_.size()});
  if (n > 0) std::memcpy(buffer, unread_.data(), n);
  unread_.remove_prefix(n);
  return n;
}

std::size_t MemorySource::read_at(std::uint64_t offset, char* buffer, std::size_t size) const {
  // Tested before the cast, so a large offset cannot wrap in a narrower std::size_t, nor the
  // subtraction below zero.
  if (offset >= bytes_.size()) return 0;
  const auto at = static_cast<std::size_t>(offset);
  const std::size_t n = std::min(size, bytes_.size() - at);
  if (n > 0) std::memcpy(buffer, bytes_.data() + at, n);
  return n;
}

std::size_t CountingSource::read(char* buffer, std::size_t size) {
  const std::size_t n = inner_.read(buffer, size);
  bytes_.fetch_add(n, std::memory_order_relaxed);
  return n;
}

std::size_t CountingSource::read_at(std::uint64_t offset, char* buffer, std::size_t size) const {
  // Needs a non-null positional_; positional() returns this object only then.
  const std::size_t n = positional_->read_at(offset, buffer, size);
  bytes_.fetch_add(n, std::memory_order_relaxed);
  return n;
}

}  // namespace tavrin
