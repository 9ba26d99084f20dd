// The errors that end a run.
//
// An error is raised as a FatalError where it is found and handled once, by
// the run driver, which prints error_text(), the BEL byte, and ends the run
// with exit_status(code).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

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
  explicit FatalError(ErrorCode code, std::int64_t line_number = 0);

  ErrorCode code() const { return code_; }
  std::int64_t line_number() const { return line_number_; }

 private:
  ErrorCode code_;
  std::int64_t line_number_;
};

// The message printed for a code; empty for a code that has none.
std::string error_text(ErrorCode code, std::int64_t line_number);

// The exit status a run that ends with `code` returns.
int exit_status(ErrorCode code);

inline constexpr char k_bel = '\x07';

}  // namespace tavrin
