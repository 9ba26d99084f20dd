#include "driver/run.h"

#include <string_view>
#include <utility>

#include "config/config_reader.h"
#include "config/run_config.h"
#include "driver/diagnostics.h"
#include "base/fatal_error.h"
#include "driver/error_text.h"
#include "driver/usage_text.h"
#include "report/activity_report.h"
#include "report/csv_report.h"
#include "report/html_report.h"
#include "report/json_report.h"
#include "log/log_reader.h"
#include "log/node_table.h"

namespace tavrin {

namespace {

bool is_option(const std::string& argument) {
  return !argument.empty() && (argument[0] == '/' || argument[0] == '-');
}

bool is_config_option(const std::string& argument) {
  return argument.size() >= 2 && (argument[1] == 'c' || argument[1] == 'C');
}

enum class ReportFormat { Text, Csv, Json, Html };

constexpr std::string_view k_format_option = "--format";

// `--format=VALUE`, VALUE one of text, csv, json and html: sets `format` and
// returns true. False for any other argument, a value that names no form
// included; the option pass takes those as invalid options.
bool read_format_option(std::string_view argument, ReportFormat& format) {
  if (!argument.starts_with(k_format_option) || argument.size() == k_format_option.size() ||
      argument[k_format_option.size()] != '=') {
    return false;
  }
  const std::string_view value = argument.substr(k_format_option.size() + 1);
  constexpr std::pair<std::string_view, ReportFormat> k_forms[] = {
      {"text", ReportFormat::Text},
      {"csv", ReportFormat::Csv},
      {"json", ReportFormat::Json},
      {"html", ReportFormat::Html}};
  for (const auto& [name, form] : k_forms) {
    if (value == name) {
      format = form;
      return true;
    }
  }
  return false;
}

// The form of the report the command line asks for; the last --format wins.
// Read before the banner, which only the text form prints: the other forms
// are documents that standard output holds alone.
ReportFormat requested_format(std::span<const std::string> arguments) {
  ReportFormat format = ReportFormat::Text;
  for (std::size_t i = 1; i < arguments.size(); ++i) read_format_option(arguments[i], format);
  return format;
}

void print_formatted_report(Sink& out, const ReportInput& input, ReportFormat format) {
  switch (format) {
    case ReportFormat::Text: print_report(out, input); return;
    case ReportFormat::Csv: print_csv_report(out, input); return;
    case ReportFormat::Json: print_json_report(out, input); return;
    case ReportFormat::Html: print_html_report(out, input); return;
  }
}

struct RunState {
  ReportFormat format = ReportFormat::Text;
  std::string config_path;  // the last configuration file opened or tried
  bool config_read = false;
  RunConfig config;
  NodeTable table;
  RunTotals totals;
  SessionState sessions;
  Diagnostics diagnostics;
};

// What a file is to the run: the error that ends it when the file cannot
// be opened or read, the file's name in that error's message, and the
// message for an empty path.
struct FileRole {
  ErrorCode failure;
  std::string_view name;
  std::string_view no_path;
};

constexpr FileRole k_config_file{
    ErrorCode::ConfigOpen, "configuration file",
    "no configuration file named: write its path right after the letter, as in /chub.cfg"};
constexpr FileRole k_log_file{ErrorCode::LogOpen, "log file", "an empty argument names no log file"};

FatalError file_error(const FileRole& role, const std::string& path, std::string_view verb,
                      std::string_view reason) {
  FatalError error(role.failure, 0,
                   std::string(verb) + " " + std::string(role.name) + ": " + std::string(reason));
  error.set_path(path);
  return error;
}

// Hands the file at `path`, open, to `reader`. Warnings and errors found
// while reading are placed in that file. A reading that fails part way ends
// the run as a file that cannot be opened does: usage text, then the role's
// failure.
template <typename Reader>
void read_opened(Platform& platform, RunState& state, ByteSource& file, const std::string& path,
                 const FileRole& role, Reader&& reader) {
  state.diagnostics.begin_file(path);
  try {
    reader(file);
  } catch (const ReadFailure& failure) {
    print_usage(platform.out);
    throw file_error(role, path, "cannot read", failure.what());
  } catch (FatalError& error) {
    error.set_path(path);
    throw;
  }
}

// Opens the file at `path` and hands it to `reader`; a file that cannot be
// opened ends the run after the usage text. `argument` is the command-line
// argument that gave the path.
template <typename Reader>
void read_file(Platform& platform, RunState& state, const std::string& path,
               const std::string& argument, const FileRole& role, Reader&& reader) {
  std::string reason;
  std::unique_ptr<ByteSource> file = platform.files.open(path, reason);
  if (file == nullptr) {
    print_usage(platform.out);
    if (path.empty()) {
      FatalError error(role.failure, 0, std::string(role.no_path));
      error.set_path(argument);
      throw error;
    }
    throw file_error(role, path, "cannot open", reason);
  }
  read_opened(platform, state, *file, path, role, reader);
}

// The error of an option other than /c. An argument that names a file was
// most likely meant as a log: the message says how to name it.
FatalError invalid_option(Platform& platform, const std::string& argument) {
  std::string what = "invalid option";
  std::string relative;
  if (argument == k_format_option || argument.starts_with(std::string(k_format_option) + "=")) {
    what += ": the report's form is written --format=FORM, FORM one of text, csv, json and html";
    FatalError error(ErrorCode::InvalidOption, 0, what);
    error.set_path(argument);
    return error;
  }
  if (argument[0] == '-') {
    relative = "./" + argument;
  } else {
    const std::size_t after_slashes = argument.find_first_not_of('/');
    if (after_slashes != std::string::npos) relative = argument.substr(after_slashes) + " from /";
  }
  if (!relative.empty() && platform.files.names_file(argument)) {
    what += "; to read it as a log, name it by a relative path such as " + relative;
  } else {
    what += " (the one option is /c, with a configuration file's path right after the letter)";
  }
  FatalError error(ErrorCode::InvalidOption, 0, what);
  error.set_path(argument);
  return error;
}

int run_sequence(std::span<const std::string> arguments, Platform& platform, RunState& state) {
  Sink& out = platform.out;
  if (arguments.size() < 2) {
    print_usage(out);
    throw FatalError(ErrorCode::NoArguments);
  }
  const std::span<const std::string> named = arguments.subspan(1);

  reset_node_table(state.table);
  auto read_config = [&](ByteSource& file) {
    read_configuration(file, state.config, state.diagnostics);
  };

  for (const std::string& argument : named) {
    if (!is_option(argument)) continue;
    ReportFormat format;
    if (read_format_option(argument, format)) continue;
    if (!is_config_option(argument)) {
      out.write("Invalid option: " + argument + "\n\n");
      print_usage(out);
      throw invalid_option(platform, argument);
    }
    state.config_read = true;
    state.config_path = argument.substr(2);
    read_file(platform, state, state.config_path, argument, k_config_file, read_config);
  }

  if (!state.config_read) {
    state.config_path = k_default_config;
    std::string reason;
    if (std::unique_ptr<ByteSource> file = platform.files.open(state.config_path, reason)) {
      state.config_read = true;
      read_opened(platform, state, *file, state.config_path, k_config_file, read_config);
    }
  }

  for (const std::string& argument : named) {
    if (is_option(argument)) continue;
    read_file(platform, state, argument, argument, k_log_file, [&](ByteSource& file) {
      read_log(file, state.config, state.table, state.totals, state.sessions, state.diagnostics,
               LogReading{.threads = platform.threads});
    });
  }

  RunTotals& totals = state.totals;
  totals.grand_total = totals.bytes_received + totals.bytes_sent + totals.bytes_created;

  print_formatted_report(out,
                         ReportInput{state.config, state.table, totals, state.config_read,
                                     state.config_path, platform.clock()},
                         state.format);
  return 0;
}

}  // namespace

int run(std::span<const std::string> arguments, Platform& platform) {
  Sink& out = platform.out;
  RunState state;
  state.format = requested_format(arguments);
  if (state.format == ReportFormat::Text) print_banner(out);
  int status = 0;
  std::string error_line;
  try {
    status = run_sequence(arguments, platform, state);
  } catch (const FatalError& error) {
    out.write(error_text(error.code(), error.line_number()));
    out.write(std::string_view(&k_bel, 1));
    status = exit_status(error.code());
    error_line = diagnostic_line(error);
  }
  const bool written = out.flush();

  // On a terminal the diagnostics follow the report or the message.
  Sink& err = platform.err;
  err.write(state.diagnostics.text());
  err.write(error_line);
  if (!written && status == 0) {
    const std::string reason = out.failure();
    FatalError error(ErrorCode::WriteFailed, 0,
                     reason.empty() ? "cannot write the report" : "cannot write the report: " + reason);
    error.set_path("standard output");
    err.write(diagnostic_line(error));
    status = exit_status(ErrorCode::WriteFailed);
  }
  err.flush();
  return status;
}

}  // namespace tavrin
