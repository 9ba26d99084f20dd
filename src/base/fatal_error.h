// The errors that end a run.
//
// An error is raised as a FatalError where it is found and handled once, by
// the run driver, which prints the code's text and the BEL byte on standard
// output (driver/error_text.h), the error's diagnostic line on standard
// error, and ends the run with the code's exit status.
//
// Besides its code, an error carries what the operator needs to find the
// cause: the file and line where it was found and a description of what
// happened. Only the description and the place differ from run to run; the
// standard output of an error depends on its code and line number alone.
// A reader, which takes bytes and not paths, raises its errors with the
// line alone; the driver, which opened the file, raises them on with its
// name, where it raises its own errors with the file or argument they are
// about.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrin {

enum class ErrorCode : int {
  MissingSessionEnd = 1,
  TooManyNodes = 2,
  SessionEndBeforeStart = 3,
  InvalidDate = 4,
  WriteFailed = 5,
  ConfigOpen = 6,
  LogOpen = 7,
  NoArguments = 8,
  EndBeforeBegin = 9,
  DollarsTooLarge = 10,
  InvalidOption = 11,  // ends with status 9; the driver prints its message
};

class FatalError : public std::runtime_error {
 public:
  // `line_number` 0: no line; `what_happened` empty: the code's own
  // description (see diagnostic_line); `path`: the file, the argument or
  // the stream the error was found in, empty where the raiser does not
  // know it or the error names none.
  explicit FatalError(ErrorCode code, std::int64_t line_number = 0,
                      std::string what_happened = {}, std::string path = {});

  ErrorCode code() const { return code_; }
  std::int64_t line_number() const { return line_number_; }
  const std::string& path() const { return path_; }
  const std::string& what_happened() const { return what_happened_; }

 private:
  ErrorCode code_;
  std::int64_t line_number_;
  std::string what_happened_;
  std::string path_;
};

// The error's line for standard error, its line feed included:
// "tavrin: FILE:LINE: what happened", without FILE where the path is empty
// and without LINE where the line number is 0.
std::string diagnostic_line(const FatalError& error);

// "tavrin: FILE:LINE: " (the parts that are there), for every message on
// standard error.
std::string diagnostic_prefix(std::string_view path, std::int64_t line_number);

// `text` as a message quotes it: control bytes shown as '?', the line feed
// that ends a piece dropped.
std::string printable(std::string_view text);

// What happened, for the errors that the log reader raises.
std::string invalid_time_stamp(std::string_view piece);  // the piece the stamp was read from
std::string too_many_nodes(std::string_view name);  // the 201st name
// A Session Complete line at the start of a log, where the log before ended
// inside a session that was not counted, because it started outside the
// date range (`out_of_range`) or because its node was filtered out.
std::string end_after_uncounted_session(bool out_of_range);

// A Session Started line while the session that started at `line` is
// open: in the log `log` (empty: the same log), charged to `node` (empty:
// no packet received in it yet).
std::string second_session_start(std::int64_t line, std::string_view log, std::string_view node);

}  // namespace tavrin
