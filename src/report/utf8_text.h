// Texts from the input (paths, node names) are bytes in no known character
// set. The forms that must be UTF-8 (JSON, the web page) show them through
// this: well-formed UTF-8 is kept, and what is not stands as U+FFFD, the
// way browsers and most decoders read it.
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// `bytes` with every ill-formed part replaced by U+FFFD: one replacement for
// each longest run that begins a well-formed sequence (shortest form, no
// surrogate, at most U+10FFFF) and is cut short, and one for each other byte
// that begins none. Well-formed input comes back unchanged.
std::string valid_utf8(std::string_view bytes);

}  // namespace tavrin
