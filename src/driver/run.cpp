#include "driver/run.h"

#include <algorithm>
#include <map>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_map>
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

// The logs read so far, for telling a log read twice: by the file (its
// device and number) and by the first session line.
struct LogsSeen {
  struct FirstLine {
    std::string path;
    std::int64_t line = 0;
  };
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> files;  // to the path
  std::unordered_map<std::string, FirstLine> first_lines;
};

// A log's source, its first bytes kept as they pass: they tell a compressed
// or binary file from a log that holds nothing counted.
class FirstBytes : public ByteSource {
 public:
  explicit FirstBytes(ByteSource& file) : file_(file) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t n = file_.read(buffer, size);
    if (start_.size() < k_kept) start_.append(buffer, std::min(n, k_kept - start_.size()));
    return n;
  }
  const PositionalSource* positional() const override { return file_.positional(); }
  std::optional<FileIdentity> identity() const override { return file_.identity(); }

  // The first bytes of the file, read again where it can be read at an
  // offset and they did not pass.
  std::string start() const {
    if (start_.empty() && file_.positional() != nullptr) {
      char bytes[k_kept];
      return std::string(bytes, file_.positional()->read_at(0, bytes, k_kept));
    }
    return start_;
  }

 private:
  static constexpr std::size_t k_kept = 8;
  ByteSource& file_;
  std::string start_;
};

struct RunState {
  ReportFormat format = ReportFormat::Text;
  std::string config_path;  // the last configuration file opened or tried
  bool config_read = false;
  RunConfig config;
  NodeTable table;
  RunTotals totals;
  ReaderState reader;
  Diagnostics diagnostics;
  LogsSeen logs;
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
                      std::string_view reason, std::string_view hint = {}) {
  FatalError error(role.failure, 0,
                   std::string(verb) + " " + std::string(role.name) + ": " + std::string(reason) +
                       std::string(hint));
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
  } catch (const std::bad_alloc&) {
    // Not even one thread had the memory to read the file; what it took is
    // free again for the message.
    print_usage(platform.out);
    throw file_error(role, path, "cannot read", "out of memory");
  } catch (FatalError& error) {
    error.set_path(path);
    throw;
  }
}

// Opens the file at `path` and hands it to `reader`; a file that cannot be
// opened ends the run after the usage text. `argument` is the command-line
// argument that gave the path; `hint` ends the message of a file that
// cannot be opened.
template <typename Reader>
void read_file(Platform& platform, RunState& state, const std::string& path,
               const std::string& argument, const FileRole& role, Reader&& reader,
               std::string_view hint = {}) {
  std::string reason;
  std::unique_ptr<ByteSource> file = platform.files.open(path, reason);
  if (file == nullptr) {
    print_usage(platform.out);
    if (path.empty()) {
      FatalError error(role.failure, 0, std::string(role.no_path));
      error.set_path(argument);
      throw error;
    }
    throw file_error(role, path, "cannot open", reason, hint);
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
    relative = platform.files.relative_path(argument);
    if (!relative.empty() && (relative[0] == '/' || relative[0] == '-')) relative = "./" + relative;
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

// How the path of a /c option that cannot be opened was taken from it.
std::string config_path_hint(Platform& platform, const std::string& argument) {
  // Only where the letter was most likely meant as part of the name: the
  // argument without its first character names a file.
  if (argument.size() <= 2) return {};
  const std::string after_dash = argument.substr(1);
  if (!platform.files.names_file(after_dash)) return {};
  return "; the path starts right after the letter, so " + argument + " names " + argument.substr(2) +
         "; for " + after_dash + " write " + argument.substr(0, 2) + after_dash;
}

// What the run notes about a log once it is read: nothing counted in it,
// or the log read before.
void after_log(RunState& state, const std::string& path, const FirstBytes& file) {
  Diagnostics& diagnostics = state.diagnostics;
  const ReaderState& reader = state.reader;
  if (reader.events_in_log == 0) diagnostics.log_without_events(file.start());
  if (const std::optional<FileIdentity> identity = file.identity()) {
    const auto [at, added] = state.logs.files.try_emplace({identity->device, identity->file}, path);
    if (!added) return diagnostics.same_file_twice(at->second);
  }
  if (reader.first_session_line.empty()) return;
  const auto [at, added] = state.logs.first_lines.try_emplace(
      reader.first_session_line, LogsSeen::FirstLine{path, reader.first_session_line_number});
  if (!added) {
    diagnostics.same_first_session_line(reader.first_session_line_number, at->second.path,
                                        at->second.line);
  }
}

// What the run notes once every log is read: a session still open, and
// names of the lists that no log held.
void end_of_logs(RunState& state) {
  const ReaderState& reader = state.reader;
  if (reader.session_open) {
    const NodeRecord& node = state.table[static_cast<std::size_t>(reader.current_node)];
    state.diagnostics.session_open_at_end(reader.log_paths[reader.session_start_log],
                                          reader.session_start_line,
                                          reader.packet_in_session ? std::string_view(node.name)
                                                                   : std::string_view());
  }
  if (!reader.log_paths.empty()) state.diagnostics.end_of_logs();
}

int run_sequence(std::span<const std::string> arguments, Platform& platform, RunState& state) {
  Sink& out = platform.out;
  if (arguments.size() < 2) {
    print_usage(out);
    throw FatalError(ErrorCode::NoArguments);
  }
  const std::span<const std::string> named = arguments.subspan(1);

  reset_node_table(state.table);
  state.reader.diagnostics = &state.diagnostics;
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
    read_file(platform, state, state.config_path, argument, k_config_file, read_config,
              config_path_hint(platform, argument));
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
    state.reader.log_paths.push_back(argument);
    read_file(platform, state, argument, argument, k_log_file, [&](ByteSource& file) {
      FirstBytes counted(file);
      read_log(counted, state.config, state.table, state.totals, state.reader,
               LogReading{.threads = platform.threads});
      after_log(state, argument, counted);
    });
  }
  end_of_logs(state);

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
