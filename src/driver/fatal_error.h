// The errors that end a run, and the two fixed texts of the command line:
// the banner that opens every run and the usage text.
//
// An error is raised as a FatalError where it is found and handled once, by
// the run driver, which prints error_text(), the BEL byte, and ends the run
// with the code as exit status.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "report/sink.h"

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

inline constexpr char k_bel = '\x07';

void print_banner(Sink& out);
void print_usage(Sink& out);

}  // namespace tavrin
