// Texts from the input (paths, node names) are bytes in no known character
// set. The forms that must be UTF-8 (JSON, the web page) show them through
// this: well-formed UTF-8 is kept, and every other byte stands as U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// `bytes` with each byte that is not part of a well-formed UTF-8 sequence
// (shortest form, no surrogate, at most U+10FFFF) replaced by U+FFFD, one
// replacement per byte. Well-formed input comes back unchanged.
std::string valid_utf8(std::string_view bytes);

}  // namespace tavrin
