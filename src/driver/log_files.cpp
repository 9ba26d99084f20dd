#include "driver/log_files.h"

#include <utility>

#include "driver/usage_text.h"

namespace tavrin {

void pass_over_rest(ByteSource& file) {
  char ignored[16 * 1024];
  while (file.read(ignored, sizeof ignored) != 0) {
  }
}

[[noreturn]] void file_failure(Platform& platform, const FileRole& role, std::string_view verb,
                               std::string place, std::string_view reason) {
  print_usage(platform.out);
  throw FatalError(role.failure, 0,
                   std::string(verb) + " " + std::string(role.name) + ": " + std::string(reason),
                   std::move(place));
}

[[noreturn]] void empty_path_failure(Platform& platform, const FileRole& role,
                                     std::string argument) {
  print_usage(platform.out);
  throw FatalError(role.failure, 0, std::string(role.empty_path_message), std::move(argument));
}

[[noreturn]] void error_in_file(const FatalError& found, std::string path) {
  throw FatalError(found.code(), found.line_number(), found.what_happened(), std::move(path));
}

}  // namespace tavrin
