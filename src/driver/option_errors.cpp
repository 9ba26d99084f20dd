#include "driver/option_errors.h"

#include "driver/usage_text.h"

namespace tavrin {

namespace {

// Whether an argument that is no option of the command line was most likely
// meant as a path: it holds a '/' after the first character or a '.', or
// names a file or a directory. A lone '/' is the option character alone.
bool looks_like_path(Platform& platform, const std::string& argument) {
  if (argument == "/") return false;
  return argument.find('/', 1) != std::string::npos || argument.find('.') != std::string::npos ||
         names_something(platform, argument);
}

}  // namespace

bool names_something(Platform& platform, const std::string& path) {
  return platform.files.file_exists(path) || platform.files.directory_exists(path);
}

std::string log_hint(Platform& platform, const std::string& argument) {
  std::string relative;
  if (argument[0] == '-') {
    relative = "./" + argument;
  } else {
    relative = platform.files.relative_path(argument);
    if (!relative.empty() && (relative[0] == '/' || relative[0] == '-')) relative = "./" + relative;
  }
  std::string hint = "to read it as a log, name it after \"--\", as in: tavrin -- " + argument;
  if (!relative.empty()) hint += ", or by a relative path such as " + relative;
  return hint;
}

FatalError invalid_option(Platform& platform, const std::string& argument) {
  std::string what = "invalid option";
  if (argument == "-") {
    what += "; for standard input write \"-- -\", as in: tavrin -- -";
    // After "--" a lone "-" is standard input, not the file of that name.
    if (platform.files.file_exists(argument))
      what += ", and for the file named - write: tavrin -- ./-";
  } else if (looks_like_path(platform, argument)) {
    what += "; " + log_hint(platform, argument);
  } else {
    what +=
        " (the one-letter option is /c, with a configuration file's path right after the letter;"
        " tavrin --help lists the others)";
  }
  return FatalError(ErrorCode::InvalidOption, 0, what, argument);
}

std::string config_path_hint(Platform& platform, const std::string& argument) {
  // Only where the letter was most likely meant as part of the name: the
  // argument without its first character names a file.
  if (argument.size() <= 2) return {};
  const std::string after_dash = argument.substr(1);
  if (!platform.files.file_exists(after_dash)) return {};
  return "; the path starts right after the letter, so " + argument + " names " +
         argument.substr(2) + "; for " + after_dash + " write " + argument.substr(0, 2) +
         after_dash;
}

[[noreturn]] void reject_option(Platform& platform, const Argument& argument) {
  platform.out.write("Invalid option: " + *argument.text + "\n\n");
  print_usage(platform.out);
  if (argument.role == ArgumentRole::Option) throw invalid_option(platform, *argument.text);
  std::string what = argument.problem;
  // Two dashes more likely begin a long option mistyped than a path, unless
  // something of that name is there.
  if (argument.unknown && names_something(platform, *argument.text)) {
    what += "; " + log_hint(platform, *argument.text);
  }
  throw FatalError(ErrorCode::InvalidOption, 0, what, *argument.text);
}

}  // namespace tavrin
