// Counts and byte figures as the report prints them.
#pragma once

#include <string>

namespace tavrin {

// The value rounded to 18 significant digits (exactly, ties to even), in
// positional form without trailing zeros, with a comma between every group
// of three digits of the integer part: 1234567.5 gives "1,234,567.5".
std::string render_number(double value);

}  // namespace tavrin
