/*
 * Turns what ends a run into its two texts and its exit status. For a FatalError, ending_of takes
 * the fixed message from error_text for standard output and builds the standard error line from
 * the error's path, line and description. strict_ending fills the same structure from a count of
 * warnings.
 */
#include "driver/error_text.h"

namespace tavrin {

std::string error_text(ErrorCode code, std::int64_t line_number) {
  const std::string line = std::to_string(line_number);
  switch (code) {
    case ErrorCode::MissingSessionEnd:
      return "Error in log file at line number " + line + ".\nMissing Session End line.";
    case ErrorCode::TooManyNodes:
      return "More nodes listed in logfile than program can handle! \n"
             "Contact author for updated version.";
    case ErrorCode::SessionEndBeforeStart:
      return "Error in log file at line number " + line + ". \nSession End before a Session Start.";
    case ErrorCode::InvalidDate:
      return "An invalid date was found.\n";
    case ErrorCode::ConfigOpen:
      return "Error opening config file!\n\n";
    case ErrorCode::LogOpen:
      return "Error opening log file!\n\n";
    case ErrorCode::EndBeforeBegin:
      return "The end date is after the start date.\n\n";
    case ErrorCode::DollarsTooLarge:
      return "The dollar value exceeds program limits.\n\n";
    // These codes leave the switch for the empty string below, so only standard error tells what
    // happened.
    case ErrorCode::WriteFailed:
    case ErrorCode::NoArguments:
    case ErrorCode::WarnedUnderStrict:
    case ErrorCode::InvalidOption:
      break;
  }
  return {};
}

int exit_status(ErrorCode code) {
  if (code == ErrorCode::InvalidOption) return static_cast<int>(ErrorCode::EndBeforeBegin);
  return static_cast<int>(code);
}

RunEnding strict_ending(std::uint64_t warnings) {
  // The empty first member leaves standard output without even a BEL. One warning reads "1
  // warning", two read "2 warnings".
  return {{},
          "tavrin: --strict stopped the report: " + std::to_string(warnings) +
              (warnings == 1 ? " warning\n" : " warnings\n"),
          exit_status(ErrorCode::WarnedUnderStrict)};
}

RunEnding ending_of(const FatalError& error) {
  // The BEL is added even to an empty message: WriteFailed gives an output text of that one byte.
  return {error_text(error.code(), error.line_number()) + k_bel,
          diagnostic_prefix(error.path(), error.line_number()) + error.what_happened() + "\n",
          exit_status(error.code())};
}

}  // namespace tavrin
