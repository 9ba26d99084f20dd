/*
 * Gathers text in memory and writes it to a file descriptor in large pieces; after the first
 * failed write, further text is dropped and flush returns false.
 */
#include "report/sink.h"

#include <cerrno>
#include <unistd.h>

namespace tavrin {

namespace {
constexpr std::size_t k_buffer_limit = 64 * 1024;
}

FdSink::~FdSink() { drain(); }

void FdSink::write(std::string_view text) {
  if (failed_) return;
  buffer_.append(text);
  if (buffer_.size() >= k_buffer_limit) drain();
}

bool FdSink::flush() {
  drain();
  return !failed_;
}

void FdSink::drain() {
  std::size_t done = 0;
  while (!failed_ && done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    // An interrupted call wrote nothing, so the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

}  // namespace tavrin
