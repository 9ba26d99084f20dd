// The errors that end a run.
//
// An error is raised as a FatalError where it is found and handled once, by
// the run driver, which prints the code's text and the BEL byte on standard
// output, the error's diagnostic line on standard error (driver/error_text.h),
// and ends the run with the code's exit status.
//
// Besides its code, an error carries what the operator needs to find the
// cause: the file and line where it was found and a description of what
// happened, in the words of the layer that found it. Only the description
// and the place differ from run to run; the standard output of an error
// depends on its code and line number alone. A reader, which takes bytes
// and not paths, raises its errors with the line alone; the driver, which
// opened the file, raises them on with its name, where it raises its own
// errors with the file or argument they are about.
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
  WarnedUnderStrict = 11,  // a run with warnings under --strict: no report, no message
  InvalidOption = 12,  // ends with status 9; the driver prints its message
};

class FatalError : public std::runtime_error {
 public:
  // `line_number` 0: no line; `path`: the file, the argument or the stream
  // the error was found in, empty where the raiser does not know it or the
  // error names none. what() is `what_happened`.
  FatalError(ErrorCode code, std::int64_t line_number, std::string what_happened,
             std::string path = {});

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

// "tavrin: FILE:LINE: " (the parts that are there), for every message on
// standard error.
std::string diagnostic_prefix(std::string_view path, std::int64_t line_number);
// "FILE:LINE" (or FILE alone, for line 0): a place in a message.
std::string diagnostic_place(std::string_view path, std::int64_t line_number);

// `text` as a message quotes it: control bytes shown as '?', the line feed
// that ends a piece dropped.
std::string printable(std::string_view text);

}  // namespace tavrin
