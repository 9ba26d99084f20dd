// What the run prints for the error that ends it, and the status it ends
// with: every text of an ending is put together here.
#pragma once

#include <cstdint>
#include <string>

#include "base/fatal_error.h"

namespace tavrin {

// The message printed on standard output for a code; empty for a code that
// has none.
std::string error_text(ErrorCode code, std::int64_t line_number);

// The exit status a run that ends with `code` returns.
int exit_status(ErrorCode code);

inline constexpr char k_bel = '\x07';

// The end of a run at `error`.
struct RunEnding {
  std::string out;  // for standard output: the code's message, then the BEL byte
  std::string err;  // for standard error: "tavrin: FILE:LINE: what happened", a line
  int status;
};
RunEnding ending_of(const FatalError& error);

// The end of a run that --strict stopped at `warnings` warnings: nothing for
// standard output, the line that says so for standard error.
RunEnding strict_ending(std::uint64_t warnings);

}  // namespace tavrin
