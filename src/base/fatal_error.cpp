#include "base/fatal_error.h"

namespace tavrin {

namespace {

// What happened, for an error whose raiser gave no description.
std::string_view own_description(ErrorCode code) {
  switch (code) {
    case ErrorCode::MissingSessionEnd:
      return "Session Started while a session is open (missing Session End line)";
    case ErrorCode::TooManyNodes:
      return "more than 200 nodes";
    case ErrorCode::SessionEndBeforeStart:
      return "Session Complete while no session is open (Session End before a Session Start)";
    case ErrorCode::InvalidDate:
      return "invalid date";
    case ErrorCode::WriteFailed:
      return "cannot write the report";
    case ErrorCode::ConfigOpen:
      return "cannot open configuration file";
    case ErrorCode::LogOpen:
      return "cannot open log file";
    case ErrorCode::NoArguments:
      return "no arguments: name the log files to read (and a configuration file with /c)";
    case ErrorCode::EndBeforeBegin:
      return "the end date is before the begin date";
    case ErrorCode::DollarsTooLarge:
      return "the dollar amount is 100000 or more";
    case ErrorCode::InvalidOption:
      return "invalid option";
  }
  return "error";
}

}  // namespace

// Control bytes could upset the terminal that shows the message.
std::string printable(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  std::string shown(text);
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return shown;
}

FatalError::FatalError(ErrorCode code, std::int64_t line_number, std::string what_happened,
                       std::string path)
    : std::runtime_error(std::string(own_description(code))),
      code_(code),
      line_number_(line_number),
      what_happened_(std::move(what_happened)),
      path_(std::move(path)) {}

std::string diagnostic_prefix(std::string_view path, std::int64_t line_number) {
  std::string prefix = "tavrin: ";
  if (!path.empty()) {
    prefix.append(path);
    if (line_number > 0) prefix += ":" + std::to_string(line_number);
    prefix += ": ";
  }
  return prefix;
}

std::string diagnostic_line(const FatalError& error) {
  std::string line = diagnostic_prefix(error.path(), error.line_number());
  if (error.what_happened().empty()) {
    line.append(own_description(error.code()));
  } else {
    line.append(error.what_happened());
  }
  return line + "\n";
}

std::string invalid_time_stamp(std::string_view piece) {
  std::string_view stamp = piece.substr(0, 15);
  while (!stamp.empty() && (stamp.back() == ' ' || stamp.back() == '\n')) stamp.remove_suffix(1);
  return "invalid date or time in \"" + printable(stamp) +
         "\" (MM/DD/YY at columns 0 to 7, HH:MM at columns 10 to 14)";
}

std::string too_many_nodes(std::string_view name) {
  const std::string named =
      name.empty() ? "the empty name (no letter or digit at column 27)" : printable(name);
  return "more than 200 nodes: " + named +
         " is the 201st; include= or exclude= lines in a configuration file (/c), or a "
         "begindate= and enddate= range, keep nodes out of the count";
}

std::string end_after_uncounted_session(bool out_of_range) {
  return std::string(own_description(ErrorCode::SessionEndBeforeStart)) +
         ": the log before ended inside a session that was not counted (" +
         (out_of_range ? "it started outside the date range"
                       : "its node is filtered out by the include or exclude lines") +
         "), and such a session ends with its log";
}

std::string second_session_start(std::int64_t line, std::string_view log, std::string_view node) {
  std::string where = "at line " + std::to_string(line);
  if (!log.empty()) where += " of " + printable(log);
  return std::string(own_description(ErrorCode::MissingSessionEnd)) + ": the open session started " +
         where + (node.empty() ? ", no packet received in it yet" : ", node " + printable(node)) +
         ", and has no Session Complete line";
}

}  // namespace tavrin
