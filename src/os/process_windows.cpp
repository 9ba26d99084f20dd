// The process on Windows: its arguments from the UTF-16 command line.
#include "os/process.h"

#include <cwchar>

#include "os/windows_api.h"
#include "os/windows_text.h"

#include <shellapi.h>  // after windows.h, which it needs

namespace tavrin {

// A closed pipe shows as a failed write, which the run reports; there is no
// signal to set up. Opening a file on a drive without its medium fails as
// any other file that cannot be opened, rather than with a dialog box.
void prepare_process_signals() { SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  // The narrow arguments are in the ANSI code page, which cannot hold every
  // name a path may have; the UTF-16 command line can.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(narrow(wide[i], std::wcslen(wide[i])));
  LocalFree(wide);
  return arguments;
}

}  // namespace tavrin
