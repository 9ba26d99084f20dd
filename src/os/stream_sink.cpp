// The buffering of StreamSink, the same on every system; the system's own
// forms (stream_sink_posix.cpp, stream_sink_windows.cpp) make it, draw its
// rules and write its text to the stream.
#include "os/stream_sink.h"

namespace tavrin {

namespace {
constexpr std::size_t k_buffer_limit = 64 * 1024;
}  // namespace

StreamSink::~StreamSink() { drain(); }

void StreamSink::write(std::string_view text) {
  if (failed_) return;
  // A text as long as the buffer goes straight to the stream, what came
  // before it first: copied into the buffer, the tens of megabytes of a
  // form's periods cost as much again.
  if (text.size() >= k_buffer_limit) {
    drain();
    send(text);
    return;
  }
  buffer_.append(text);
  if (buffer_.size() >= k_buffer_limit) drain();
}

void StreamSink::send(std::string_view text) {
  if (!failed_ && !write_all(stream_, text, failure_)) failed_ = true;
}

void write_at_once(StandardStream stream, std::string_view text) {
  int failure = 0;
  write_all(stream, text, failure);
}

void StreamSink::drain() {
  if (!buffer_.empty()) send(buffer_);
  buffer_.clear();
}

bool StreamSink::flush() {
  drain();
  return !failed_;
}

}  // namespace tavrin
