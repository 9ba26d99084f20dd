/*
 * Holds the fatal error's data and the wording of places that errors share with warnings: "tavrin:
 * FILE:LINE: ", without the line when it is 0.
 */
#include "base/fatal_error.h"

namespace tavrin {

// Control bytes could upset the terminal that shows the message.
std::string printable(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  std::string shown(text);
  for (char& c : shown) {
    // Unsigned, so that bytes from 0x80 up pass unchanged where char is signed.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return shown;
}

// The base class copies `what_happened` before the member takes it by move; bases are initialized
// first.
FatalError::FatalError(ErrorCode code, std::int64_t line_number, std::string what_happened,
                       std::string path)
    : std::runtime_error(what_happened),
      code_(code),
      line_number_(line_number),
      what_happened_(std::move(what_happened)),
      path_(std::move(path)) {}

std::string diagnostic_place(std::string_view path, std::int64_t line_number) {
  std::string place(path);
  if (line_number > 0) place += ":" + std::to_string(line_number);
  return place;
}

std::string diagnostic_prefix(std::string_view path, std::int64_t line_number) {
  if (path.empty()) return "tavrin: ";
  return "tavrin: " + diagnostic_place(path, line_number) + ": ";
}

}  // namespace tavrin
