#include "log/dos_text.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrin {

namespace {

// Room behind the text so that a 16-byte load that starts inside it stays
// inside the buffer.
constexpr std::size_t k_padding = 64;

// The first line feed among the `window` bytes at `start` (at most 80), or
// null. Lines are short, so an inline search beats a library call; it may
// read up to 15 bytes past the window, which the padding covers.
const char* find_newline(const char* start, std::size_t window) {
#if defined(__SSE2__)
  const __m128i newline = _mm_set1_epi8('\n');
  for (std::size_t i = 0; i < window; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + i));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline)));
    if (mask != 0) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
      return at < window ? start + at : nullptr;
    }
  }
  return nullptr;
#else
  return static_cast<const char*>(std::memchr(start, '\n', window));
#endif
}

}  // namespace

std::size_t MemorySource::read(char* buffer, std::size_t size) {
  const std::size_t n = std::min({size, chunk_, bytes_.size()});
  std::memcpy(buffer, bytes_.data(), n);
  bytes_.remove_prefix(n);
  return n;
}

PieceReader::PieceReader(ByteSource& source, std::size_t block_size)
    : source_(source),
      block_size_(std::max<std::size_t>(block_size, 1)),
      buffer_(block_size_ + k_piece_length + k_padding) {}

bool PieceReader::next(std::string_view& piece) {
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    const std::size_t window = std::min(available, k_piece_length);
    if (const char* newline = find_newline(start, window)) {
      const auto length = static_cast<std::size_t>(newline - start + 1);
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
