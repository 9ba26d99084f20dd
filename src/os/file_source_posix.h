// A file opened for reading on a POSIX system, for the POSIX forms of
// disk_files.h (file_source_posix.cpp).
#pragma once

#include <memory>
#include <string>

#include "os/byte_source.h"

namespace tavrin {

// The source of the open descriptor `fd`, which it closes; null, with the
// reason, for a directory or a descriptor the system cannot tell of.
// `standard_input`: `fd` is a copy of standard input's, which is read from
// where it stands and left at its end when the source closes; any other
// `fd` was opened by its name and stands at its start.
std::unique_ptr<ByteSource> posix_file_source(int fd, bool standard_input, std::string& reason);

}  // namespace tavrin
