/*
 * Turns failures of opening and reading files into the FatalError that ends the run.
 * raise_file_error sorts a caught exception: a file that could not be read goes to file_failure,
 * which prints the usage text before it throws, while an error found in the contents goes to
 * error_in_file, which only adds the path.
 */
#include "driver/log_files.h"

#include <new>
#include <utility>

#include "driver/usage_text.h"

namespace tavrin {

void pass_over_rest(ByteSource& file) {
  char ignored[16 * 1024];
  // A read of 0 bytes marks the end; a short read does not stop the loop.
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

[[noreturn]] void raise_file_error(Platform& platform, const FileRole& role,
                                   const std::string& path, std::exception_ptr failure) {
  try {
    // Rethrowing lets the handlers pick by type. An exception of another type passes on to the
    // caller, so the function still never returns.
    std::rethrow_exception(failure);
  } catch (const ReadFailure& unread) {
    file_failure(platform, role, "cannot read", path, unread.what());
  } catch (const std::bad_alloc&) {
    // Not even one thread had the memory to read the file; what it took is
    // free again for the message.
    file_failure(platform, role, "cannot read", path, "out of memory");
  } catch (const FatalError& error) {
    error_in_file(error, path);
  }
}

}  // namespace tavrin
