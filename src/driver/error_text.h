// What the run driver prints for the error that ends a run, and the status
// it ends with.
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

}  // namespace tavrin
