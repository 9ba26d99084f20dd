// What the program asks of the operating system: its files, its standard
// output and error, the local time and the signal set-up. One form per
// system (system_posix.cpp, system_windows.cpp); the build picks one.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os/byte_source.h"
#include "os/local_time.h"
#include "os/output.h"

namespace tavrin {

class FileOpener {
 public:
  virtual ~FileOpener() = default;
  // The file at `path` opened for reading, or null when it cannot be opened
  // or is not a file that can be read (a directory); then `reason` holds
  // the system's words for why.
  virtual std::unique_ptr<ByteSource> open(const std::string& path, std::string& reason) = 0;
  // The program's standard input opened for reading as a file is (a pipe,
  // a terminal, or a file it was redirected from, read from where it
  // stands), or null, with `reason`, when there is none that can be read.
  virtual std::unique_ptr<ByteSource> open_standard_input(std::string& reason) {
    reason = "no standard input";
    return nullptr;
  }
  // Whether `path` names a file that is not a directory, without opening
  // it (opening a pipe could wait for a writer). False where the system's
  // form cannot tell.
  virtual bool names_file(const std::string& path) {
    static_cast<void>(path);
    return false;
  }
  // `path` written relative to the current directory, for a message that
  // tells how to name a file without a leading '/'; empty where the
  // system's form cannot tell.
  virtual std::string relative_path(const std::string& path) {
    static_cast<void>(path);
    return {};
  }
};

// The real file system, files opened as binary. A source closes its file
// when it is destroyed.
class DiskFiles : public FileOpener {
 public:
  std::unique_ptr<ByteSource> open(const std::string& path, std::string& reason) override;
  std::unique_ptr<ByteSource> open_standard_input(std::string& reason) override;
  bool names_file(const std::string& path) override;
  std::string relative_path(const std::string& path) override;
};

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

  StandardStream stream_;
  bool terminal_rules_ = false;  // rules drawn in the terminal's characters
  bool failed_ = false;
  std::string buffer_;
  int failure_ = 0;  // the system's error number for the failed write; 0 when none set one
};

// Whether the stream is a terminal (a Windows console), not a file or a pipe.
bool is_terminal(StandardStream stream);
bool standard_input_is_terminal();

LocalTime local_time_now();

// Called once at start-up: a reader that closes the pipe early ends the run
// the way it ends any other program on the system.
void prepare_process_signals();

// The program's arguments as main received them, each in UTF-8 (on a
// system whose own command line is not, converted from it).
std::vector<std::string> command_line_arguments(int argc, char** argv);

}  // namespace tavrin
