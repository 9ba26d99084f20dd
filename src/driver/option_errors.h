// What the run says of an option it cannot take: the invalid-option error,
// with a hint where the argument was most likely meant as a log, standard
// input or a configuration file's path.
#pragma once

#include <string>

#include "base/fatal_error.h"
#include "driver/command_line.h"
#include "driver/run.h"

namespace tavrin {

// Whether a file or a directory has the name `path`.
bool names_something(Platform& platform, const std::string& path);

// What tells how to name `argument` as a log: after "--", or by a path
// from the current directory where the system can give one.
std::string log_hint(Platform& platform, const std::string& argument);

// The error of an option other than /c. An argument that looks like a path
// was most likely meant as a log, and a lone '-' as standard input: the
// message says how to name it.
FatalError invalid_option(Platform& platform, const std::string& argument);

// How the path of a /c option that cannot be opened was taken from it.
std::string config_path_hint(Platform& platform, const std::string& argument);

// The end of a run at an invalid option, in the option pass: its message
// and the usage text, then the error.
[[noreturn]] void reject_option(Platform& platform, const Argument& argument);

}  // namespace tavrin
