// The buffering of StreamSink, the same on every system; the system's own
// forms (stream_sink_posix.cpp, stream_sink_windows.cpp) make it, draw its
// rules and drain its buffer.
#include "os/stream_sink.h"

namespace tavrin {

namespace {
constexpr std::size_t k_buffer_limit = 64 * 1024;
}  // namespace

StreamSink::~StreamSink() { drain(); }

void StreamSink::write(std::string_view text) {
  if (failed_) return;
  buffer_.append(text);
  if (buffer_.size() >= k_buffer_limit) drain();
}

bool StreamSink::flush() {
  drain();
  return !failed_;
}

}  // namespace tavrin
