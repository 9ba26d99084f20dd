// Standard output and standard error on a POSIX system: descriptors 1 and 2.
#include "os/stream_sink.h"

#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "os/terminal.h"

namespace tavrin {

bool is_terminal(StandardStream stream) {
  return ::isatty(stream == StandardStream::Output ? 1 : 2) == 1;
}

bool standard_input_is_terminal() { return ::isatty(0) == 1; }

// The locale is never set: nothing in the program depends on the C
// library's locale, and its numbers stay in the C form. Whether it names
// UTF-8 is main's to say.
StreamSink::StreamSink(StandardStream stream, bool utf8_locale)
    : stream_(stream),
      terminal_rules_(stream == StandardStream::Output && utf8_locale && is_terminal(stream)) {}

void StreamSink::write_rule(std::string_view rule) {
  if (terminal_rules_) {
    write(rule_in_utf8(rule));
  } else {
    write(rule);
  }
}

std::string StreamSink::failure() const { return failure_ != 0 ? std::strerror(failure_) : ""; }

// Writes all of `text` to the stream's descriptor; false when it could not,
// with the system's error number in `failure` where the system gave one.
bool write_all(StandardStream stream, std::string_view text, int& failure) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n =
        ::write(stream == StandardStream::Output ? 1 : 2, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) failure = errno;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace tavrin
