// Standard output and standard error as the program writes them. One form
// per system (stream_sink_posix.cpp, stream_sink_windows.cpp) beside the
// buffering that is the same on every system (stream_sink.cpp).
#pragma once

#include <string>
#include <string_view>

#include "os/output.h"

namespace tavrin {

enum class StandardStream { Output, Error };

// Writes to standard output or standard error, unchanged (no line-end
// translation), through a buffer. A failed write (a full disk) is
// remembered and later output is dropped; flush() reports it. Standard
// output learns once, when the sink is made, whether it is a terminal that
// wants the rules in its own characters (os/terminal.h); every other
// byte, and the rules anywhere else, are written as they are.
// `utf8_locale` says whether the locale of the environment names UTF-8
// (terminal.h, locale_names_utf8); a Windows console needs no locale.
class StreamSink : public Sink {
 public:
  StreamSink(StandardStream stream, bool utf8_locale);
  ~StreamSink() override;
  StreamSink(const StreamSink&) = delete;
  StreamSink& operator=(const StreamSink&) = delete;

  void write(std::string_view text) override;
  void write_rule(std::string_view rule) override;
  bool flush() override;
  std::string failure() const override;

 private:
  void drain();
  // Writes `text` to the stream past the buffer; a failure is remembered.
  void send(std::string_view text);

  StandardStream stream_;
  bool terminal_rules_ = false;  // rules drawn in the terminal's characters
  bool failed_ = false;
  std::string buffer_;
  int failure_ = 0;  // the system's error number for the failed write; 0 when none set one
};

// Writes `text` to the stream at once, past any sink's buffer, taking no
// memory: for the message of a run that has none left. A failure to write
// it goes unsaid.
void write_at_once(StandardStream stream, std::string_view text);

// Writes all of `text` to the stream; false when it could not, with the
// system's error number in `failure` where the system gave one. One form
// per system (stream_sink_posix.cpp, stream_sink_windows.cpp).
bool write_all(StandardStream stream, std::string_view text, int& failure);

// Whether the stream is a terminal (a Windows console), not a file or a pipe.
bool is_terminal(StandardStream stream);
bool standard_input_is_terminal();

}  // namespace tavrin
