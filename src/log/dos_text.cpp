#include "log/dos_text.h"

#include <algorithm>
#include <cstring>

namespace tavrin {

std::size_t MemorySource::read(char* buffer, std::size_t size) {
  const std::size_t n = std::min({size, chunk_, bytes_.size()});
  std::memcpy(buffer, bytes_.data(), n);
  bytes_.remove_prefix(n);
  return n;
}

PieceReader::PieceReader(ByteSource& source, std::size_t block_size)
    : source_(source),
      block_size_(std::max<std::size_t>(block_size, 1)),
      buffer_(block_size_ + k_piece_length) {}

bool PieceReader::next(std::string_view& piece) {
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    const std::size_t window = std::min(available, k_piece_length);
    if (const void* newline = std::memchr(start, '\n', window)) {
      const std::size_t length = static_cast<const char*>(newline) - start + 1;
      piece = std::string_view(start, length);
      begin_ += length;
      return true;
    }
    if (available >= k_piece_length || (at_end_ && available > 0)) {
      piece = std::string_view(start, window);
      begin_ += window;
      return true;
    }
    if (at_end_ || !fill()) {
      if (end_ == begin_) return false;
    }
  }
}

bool PieceReader::fill() {
  // Keep the unfinished piece (fewer than 80 bytes) at the front.
  const std::size_t kept = end_ - begin_;
  std::memmove(buffer_.data(), buffer_.data() + begin_, kept);
  begin_ = 0;
  end_ = kept;

  char* fresh = buffer_.data() + end_;
  std::size_t n = source_.read(fresh, block_size_);
  if (n == 0) {
    at_end_ = true;
    return false;
  }
  if (const void* eof = std::memchr(fresh, '\x1A', n)) {
    n = static_cast<std::size_t>(static_cast<char*>(const_cast<void*>(eof)) - fresh);
    at_end_ = true;
  }
  // Drop carriage returns: a text with LF line ends has none and costs one
  // memchr per block; CR LF text is compacted between its CRs.
  char* out = static_cast<char*>(std::memchr(fresh, '\r', n));
  if (out != nullptr) {
    const char* in = out + 1;
    const char* stop = fresh + n;
    while (in < stop) {
      const char* cr = static_cast<const char*>(std::memchr(in, '\r', stop - in));
      const char* run_end = cr != nullptr ? cr : stop;
      std::memmove(out, in, run_end - in);
      out += run_end - in;
      in = run_end + 1;
    }
    n = static_cast<std::size_t>(out - fresh);
  }
  end_ += n;
  return true;
}

}  // namespace tavrin
