// A file opened for reading on Windows, for the Windows forms of
// disk_files.h (file_source_windows.cpp).
#pragma once

#include <memory>

#include "os/byte_source.h"
#include "os/windows_api.h"

namespace tavrin {

// The source of the open `handle`, which it closes. `standard_input`:
// `handle` is a copy of standard input's, which may stand inside a file on
// disk, which is then read from there, and is left at its end when the
// source closes.
std::unique_ptr<ByteSource> windows_file_source(HANDLE handle, bool standard_input);

}  // namespace tavrin
