// What the process gets from the system when it starts: its arguments,
// and how it ends when a reader closes the pipe it writes to. One form per
// system (process_posix.cpp, process_windows.cpp).
#pragma once

#include <string>
#include <vector>

namespace tavrin {

// Called once at start-up: a reader that closes the pipe early ends the run
// the way it ends any other program on the system.
void prepare_process_signals();

// The program's arguments as main received them, each in UTF-8 (on a
// system whose own command line is not, converted from it).
std::vector<std::string> command_line_arguments(int argc, char** argv);

}  // namespace tavrin
