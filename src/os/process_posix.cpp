// The process on a POSIX system: its arguments are bytes, taken as they are.
#include "os/process.h"

#include <csignal>

namespace tavrin {

void prepare_process_signals() { std::signal(SIGPIPE, SIG_DFL); }

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace tavrin
