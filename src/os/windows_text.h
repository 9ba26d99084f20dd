// Text as the Windows API takes and gives it, for the Windows forms of the
// operating system's side (windows_text.cpp): paths and arguments travel
// as UTF-8 through the program and meet the system as UTF-16.
#pragma once

#include <cstddef>
#include <string>

#include "os/windows_api.h"

namespace tavrin {

// UTF-8 to UTF-16. False when `text` is not valid UTF-8.
bool widen(const std::string& text, std::wstring& wide);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string narrow(const wchar_t* wide, std::size_t size);

// The system's words for `error`, in UTF-8, without the line end the
// system puts after them. The everyday errors of opening and writing get
// the C library's words, so that a diagnostic reads the same on every
// system.
std::string message_of(DWORD error);

}  // namespace tavrin
