/*
 * Serves reads by trimming a view from the front; the viewed bytes must outlive the source.
 */
#include "platform/byte_source.h"

#include <algorithm>
#include <cstring>

namespace tavrin {

std::size_t MemorySource::read(char* buffer, std::size_t size) {
  const std::size_t n = std::min({size, chunk_, bytes_.size()});
  if (n > 0) std::memcpy(buffer, bytes_.data(), n);
  bytes_.remove_prefix(n);
  return n;
}

}  // namespace tavrin
