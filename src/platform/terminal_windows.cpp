// The Windows console's side of what a terminal is sent. A console shows
// wide characters whatever its code page, so the rules go to it through
// WriteConsoleW; its code page is never changed, and nothing is left to
// restore when the run ends early.
#include "platform/terminal.h"
#include "platform/windows_api.h"

namespace tavrin {

bool standard_output_is_console() {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

bool write_rule_to_console(std::string_view rule) {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const std::wstring wide = rule_in_wide(rule);
  std::size_t done = 0;
  while (done < wide.size()) {
    DWORD written = 0;
    if (WriteConsoleW(handle, wide.data() + done, static_cast<DWORD>(wide.size() - done), &written,
                      nullptr) == 0 ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace tavrin
