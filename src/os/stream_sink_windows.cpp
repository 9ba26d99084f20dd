// Standard output and standard error on Windows: written through the
// system's handles, so that no C library text mode turns a line feed into
// CR LF, and the rules drawn on a console through its wide-character call.
#include "os/stream_sink.h"

#include "os/terminal.h"
#include "os/windows_text.h"

namespace tavrin {

namespace {

// Whether the stream is a console: the system answers GetConsoleMode for
// its handle. A redirection to a file or a pipe is not.
bool is_console(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// Writes `rule` to the console on standard output through the
// wide-character call, as rule_in_wide() gives it. A console shows wide
// characters whatever its code page, which is never changed, so nothing is
// left to restore when the run ends early. False when the console did not
// take all of it.
bool write_rule_to_console(std::string_view rule) {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const std::wstring wide = rule_in_wide(rule);
  std::size_t done = 0;
  while (done < wide.size()) {
    DWORD written = 0;
    if (WriteConsoleW(handle, wide.data() + done, static_cast<DWORD>(wide.size() - done), &written,
                      nullptr) == 0 ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace

bool is_terminal(StandardStream stream) {
  return is_console(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool standard_input_is_terminal() { return is_console(STD_INPUT_HANDLE); }

// A console shows the rules whatever the locale's character set.
StreamSink::StreamSink(StandardStream stream, bool)
    : stream_(stream), terminal_rules_(stream == StandardStream::Output && is_terminal(stream)) {}

void StreamSink::write_rule(std::string_view rule) {
  if (!terminal_rules_) {
    write(rule);
    return;
  }
  drain();  // what came before the rule reaches the console first
  if (!failed_ && !write_rule_to_console(rule)) failed_ = true;
}

std::string StreamSink::failure() const {
  return failure_ != 0 ? message_of(static_cast<DWORD>(failure_)) : "";
}

// Writes all of `text` to the stream's handle; false when it could not,
// with the system's error number in `failure` where the system gave one.
// A program started without the stream (from a window) has no handle.
bool write_all(StandardStream stream, std::string_view text, int& failure) {
  const HANDLE handle =
      GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    if (!WriteFile(handle, text.data() + done, call_size(text.size() - done), &written, nullptr) ||
        written == 0) {
      failure = static_cast<int>(GetLastError());
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace tavrin
