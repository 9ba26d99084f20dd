#include "driver/run.h"

#include <algorithm>
#include <map>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "base/diagnostics.h"
#include "base/fatal_error.h"
#include "config/config_reader.h"
#include "config/config_warnings.h"
#include "config/run_config.h"
#include "driver/command_line.h"
#include "driver/error_text.h"
#include "driver/progress.h"
#include "driver/run_warnings.h"
#include "driver/usage_text.h"
#include "log/log_messages.h"
#include "log/log_reader.h"
#include "log/node_table.h"
#include "report/activity_report.h"
#include "report/csv_report.h"
#include "report/html_report.h"
#include "report/json_report.h"

namespace tavrin {

namespace {

// The progress line first shows after the run has gone on this long, and
// is drawn afresh this often.
constexpr std::chrono::milliseconds k_progress_delay{1000};
constexpr std::chrono::milliseconds k_progress_interval{500};

// What a diagnostic calls standard input.
constexpr const char* k_standard_input = "standard input";

bool is_config_option(const std::string& argument) {
  return argument.size() >= 2 && (argument[1] == 'c' || argument[1] == 'C');
}

void print_formatted_report(Sink& out, const ReportInput& input, ReportFormat format) {
  switch (format) {
    case ReportFormat::Text:
      print_report(out, input);
      return;
    case ReportFormat::Csv:
      print_csv_report(out, input);
      return;
    case ReportFormat::Json:
      print_json_report(out, input);
      return;
    case ReportFormat::Html:
      print_html_report(out, input);
      return;
  }
}

// Output kept back until the run knows whether it may be shown: the pieces
// in order, the rules still rules, handed on whole by `deliver`.
class HeldOutput : public Sink {
 public:
  explicit HeldOutput(Sink& inner) : inner_(inner) {}
  void write(std::string_view text) override { pieces_.push_back({std::string(text), false}); }
  void write_rule(std::string_view rule) override { pieces_.push_back({std::string(rule), true}); }
  bool flush() override { return true; }
  void deliver() {
    for (const Piece& piece : pieces_) {
      if (piece.rule) {
        inner_.write_rule(piece.text);
      } else {
        inner_.write(piece.text);
      }
    }
    pieces_.clear();
  }

 private:
  struct Piece {
    std::string text;
    bool rule;
  };
  Sink& inner_;
  std::vector<Piece> pieces_;
};

// Where the messages of a report form without them go.
class NoOutput : public Sink {
 public:
  void write(std::string_view) override {}
  bool flush() override { return true; }
};

// The logs read so far, for telling a log read twice: by the file (its
// device and number) and by the first session line.
struct LogsSeen {
  struct FirstLine {
    std::string path;
    std::int64_t line = 0;
  };
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> files;  // to the path
  std::unordered_map<std::string, FirstLine> first_lines;
  bool held_sessions = false;  // a log held a Session Started line, counted or not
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

// A source whose reader may stop before its end (at a 0x1A), telling
// whether it got there.
class EndWatch : public ByteSource {
 public:
  explicit EndWatch(ByteSource& file) : file_(file) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t n = file_.read(buffer, size);
    if (n == 0 && size > 0) ended_ = true;
    return n;
  }
  const PositionalSource* positional() const override { return file_.positional(); }
  std::optional<FileIdentity> identity() const override { return file_.identity(); }

  bool ended() const { return ended_; }

 private:
  ByteSource& file_;
  bool ended_ = false;
};

// Reads `file` to its end, keeping nothing.
void pass_over_rest(ByteSource& file) {
  char ignored[16 * 1024];
  while (file.read(ignored, sizeof ignored) != 0) {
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
  LogsSeen logs;
  // Standard input was read as a log that ended at its 0x1A, before the
  // end of standard input.
  bool input_rest_unread = false;
  PeriodUnit period_unit = PeriodUnit::None;  // the periods the form shows
  PeriodBook periods;  // counted where the form shows periods
};

// What a file is to the run: the error that ends it when the file cannot
// be opened or read, and the file's name in that error's message.
struct FileRole {
  ErrorCode failure;
  std::string_view name;
  std::string_view empty_path_message;  // what happened, when the argument names no path
  bool name_each_place;  // its warnings name each line (Diagnostics::begin_file)
};

constexpr FileRole k_config_file{
    ErrorCode::ConfigOpen, "configuration file",
    "no configuration file named: write its path right after the letter, as in /chub.cfg", true};
constexpr FileRole k_config_long_option{
    ErrorCode::ConfigOpen, "configuration file",
    "no configuration file named: write its path after --config=, as in --config=hub.cfg", true};
constexpr FileRole k_log_file{ErrorCode::LogOpen, "log file", "an empty argument names no log file",
                              false};

// The errors of the files the run reads, all made here. A file that cannot
// be opened, or fails part way through its reading, ends the run after the
// usage text with the role's failure; `place` is its path, or the argument
// that named none. An error a reader found in a file is raised on with the
// file's path: the reader, which reads bytes, knows only the line.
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

// Hands the file at `path`, open, to `reader`. Warnings and errors found
// while reading are placed in that file.
template <typename Reader>
void read_opened(Platform& platform, RunState& state, ByteSource& file, const std::string& path,
                 const FileRole& role, Reader&& reader) {
  state.diagnostics.begin_file(path, role.name_each_place);
  try {
    reader(file);
  } catch (const ReadFailure& failure) {
    file_failure(platform, role, "cannot read", path, failure.what());
  } catch (const std::bad_alloc&) {
    // Not even one thread had the memory to read the file; what it took is
    // free again for the message.
    file_failure(platform, role, "cannot read", path, "out of memory");
  } catch (const FatalError& error) {
    error_in_file(error, path);
  }
}

// Opens the file at `path` and hands it to `reader`. `argument` is the
// command-line argument that gave the path; `hint` ends the message of a
// file that cannot be opened.
template <typename Reader>
void read_file(Platform& platform, RunState& state, const std::string& path,
               const std::string& argument, const FileRole& role, Reader&& reader,
               std::string_view hint = {}) {
  std::string reason;
  std::unique_ptr<ByteSource> file = platform.files.open(path, reason);
  if (file == nullptr) {
    if (path.empty()) empty_path_failure(platform, role, argument);
    file_failure(platform, role, "cannot open", path, reason + std::string(hint));
  }
  read_opened(platform, state, *file, path, role, reader);
}

// Reads standard input as a log, named so in the diagnostics. What follows
// the 0x1A that ended a reading before is passed over first, as a file it
// is redirected from is left at its end: a pipe, too, then has nothing more
// for the log, whenever its writer's last bytes arrive.
template <typename Reader>
void read_standard_input(Platform& platform, RunState& state, Reader&& reader) {
  std::string reason;
  std::unique_ptr<ByteSource> file = platform.files.open_standard_input(reason);
  if (file == nullptr) file_failure(platform, k_log_file, "cannot open", k_standard_input, reason);
  EndWatch watched(*file);
  read_opened(platform, state, watched, k_standard_input, k_log_file, [&](ByteSource& source) {
    if (state.input_rest_unread) pass_over_rest(source);
    reader(source);
  });
  state.input_rest_unread = !watched.ended();
}

bool names_something(Platform& platform, const std::string& path) {
  return platform.files.file_exists(path) || platform.files.directory_exists(path);
}

// Whether an argument that is no option of the command line was most likely
// meant as a path: it holds a '/' after the first character or a '.', or
// names a file or a directory. A lone '/' is the option character alone.
bool looks_like_path(Platform& platform, const std::string& argument) {
  if (argument == "/") return false;
  return argument.find('/', 1) != std::string::npos || argument.find('.') != std::string::npos ||
         names_something(platform, argument);
}

// What tells how to name `argument` as a log: after "--", or by a path
// from the current directory where the system can give one.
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

// The error of an option other than /c. An argument that looks like a path
// was most likely meant as a log, and a lone '-' as standard input: the
// message says how to name it.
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

// How the path of a /c option that cannot be opened was taken from it.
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

// What the run notes about a log once it is read: nothing counted in it,
// or the log read before.
void after_log(RunState& state, const std::string& path, const FirstBytes& file) {
  Diagnostics& diagnostics = state.diagnostics;
  const SessionState& sessions = state.sessions;
  // A log that held nothing, a second reading of standard input among them,
  // adds nothing to the report, twice or not.
  if (sessions.events_in_log == 0) return note_log_without_events(diagnostics, file.start());
  if (!sessions.first_session_line.empty()) state.logs.held_sessions = true;
  if (const std::optional<FileIdentity> identity = file.identity()) {
    const auto [at, added] = state.logs.files.try_emplace({identity->device, identity->file}, path);
    if (!added) return note_same_file_twice(diagnostics, at->second);
  }
  if (!sessions.first_session_line.empty()) {
    const auto [at, added] = state.logs.first_lines.try_emplace(
        sessions.first_session_line, LogsSeen::FirstLine{path, sessions.first_session_line_number});
    if (!added) {
      return note_same_first_session_line(diagnostics, sessions.first_session_line_number,
                                          at->second.path, at->second.line);
    }
  }
  // A log read again starts before its first reading ended: that is said
  // above, and not as logs out of order.
  const SessionState::LogStamps& stamps = sessions.log_stamps;
  const SessionState::LogStamps& earlier = sessions.earlier_stamps;
  if (stamps.first_read && earlier.last_read && stamps.first < earlier.last) {
    note_logs_out_of_order(diagnostics, stamps.first_line, stamps.first,
                           sessions.log_paths[earlier.log], earlier.last);
  }
}

// What the run notes once every log is read: a session still open, and
// names of the lists that no log held.
void end_of_logs(RunState& state) {
  const SessionState& sessions = state.sessions;
  if (sessions.session_open) {
    const NodeRecord& node = state.table[static_cast<std::size_t>(sessions.current_node)];
    note_session_open_at_end(
        state.diagnostics, sessions.log_paths[sessions.session_start_log],
        sessions.session_start_line,
        sessions.packet_in_session ? std::string_view(node.name) : std::string_view());
  }
  if (sessions.log_paths.empty()) return;
  note_listed_names_unmet(state.diagnostics);
  // What the settings did to the run: given the logs, nothing.
  const RunConfig& config = state.config;
  const RunTotals& totals = state.totals;
  const Diagnostics::SettingPlaces& places = state.diagnostics.settings;
  const Diagnostics::Place configuration{state.config_path, 0};
  auto or_file = [&](const Diagnostics::Place& place) {
    return place.path.empty() ? configuration : place;
  };
  const bool ranged = has_date_range(config);
  const bool listed = config.include_on || config.exclude_on;
  if ((ranged || listed) && state.logs.held_sessions && totals.sessions == 0) {
    // That no bytes are left for the dollars then follows from it.
    return note_no_session_counted(state.diagnostics, or_file(ranged ? places.range : places.list),
                                   ranged, config.begin, config.end, config.include_on,
                                   config.exclude_on);
  }
  if (config.dollars_on && config.dollars != 0.0 &&
      totals.bytes_received + totals.bytes_sent + totals.bytes_created == 0.0) {
    note_dollars_over_no_bytes(state.diagnostics, or_file(places.dollars), config.dollars);
  }
}

// The end of a run at an invalid option, in the option pass: its message
// and the usage text, then the error.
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

bool shows_progress(ProgressMode mode, const Surroundings& surroundings) {
  return mode == ProgressMode::Always ||
         (mode == ProgressMode::Auto && surroundings.error_is_terminal);
}

// `platform.out` takes the messages of the run, `out` the report.
int run_sequence(const CommandLine& line, Platform& platform, Sink& out, RunState& state) {
  if (line.named == 0) {
    print_usage(platform.out);
    throw FatalError(ErrorCode::NoArguments, 0,
                     "no arguments: name the log files to read (and a configuration file with /c)");
  }
  std::optional<Progress> progress;
  if (shows_progress(line.settings.progress, platform.surroundings)) {
    try {
      progress.emplace(platform.err, k_progress_delay, k_progress_interval);
    } catch (const std::system_error&) {
      // No thread to draw it: the run goes on without the line.
    }
  }

  reset_node_table(state.table);
  auto read_config = [&](ByteSource& file) {
    read_configuration(file, state.config, state.diagnostics);
  };

  for (const Argument& argument : line.arguments) {
    if (argument.role == ArgumentRole::BadLongOption) reject_option(platform, argument);
    if (argument.role == ArgumentRole::ConfigFile) {
      state.config_read = true;
      state.config_path = argument.path;
      read_file(platform, state, state.config_path, *argument.text, k_config_long_option,
                read_config);
      continue;
    }
    if (argument.role != ArgumentRole::Option) continue;
    if (!is_config_option(*argument.text)) reject_option(platform, argument);
    state.config_read = true;
    state.config_path = argument.text->substr(2);
    read_file(platform, state, state.config_path, *argument.text, k_config_file, read_config,
              config_path_hint(platform, *argument.text));
  }

  if (!state.config_read) {
    state.config_path = k_default_config;
    std::string reason;
    if (std::unique_ptr<ByteSource> file = platform.files.open(state.config_path, reason)) {
      state.config_read = true;
      read_opened(platform, state, *file, state.config_path, k_config_file, read_config);
    } else if (!platform.files.file_exists(state.config_path)) {
      // Only the name in capitals is looked for: one in other letters is
      // most likely meant.
      const std::string other = platform.files.name_in_other_case(state.config_path);
      if (!other.empty()) {
        note_default_config_in_other_case(state.diagnostics, state.config_path, other);
      }
    }
  }

  Progress* const watcher = progress ? &*progress : nullptr;
  const LogReading reading{.threads = platform.surroundings.threads};
  // The page shows traffic over time whether asked or not.
  PeriodBook* const periods =
      state.period_unit == PeriodUnit::None && state.format != ReportFormat::Html ? nullptr
                                                                                  : &state.periods;
  const auto read_log_named = [&state, &reading, periods](const std::string& name,
                                                          Progress* shown_on) {
    return [&state, &reading, periods, shown_on, &name](ByteSource& file) {
      state.sessions.log_paths.push_back(name);
      FirstBytes first(file);
      if (shown_on == nullptr) {
        read_log(first, state.config, state.table, state.totals, state.sessions, state.diagnostics,
                 reading, periods);
      } else {
        CountingSource counted(first);
        const ProgressWatch watch(shown_on, name, counted);
        read_log(counted, state.config, state.table, state.totals, state.sessions,
                 state.diagnostics, reading, periods);
      }
      after_log(state, name, first);
    };
  };
  const std::string standard_input = k_standard_input;
  // A log typed on the terminal is not drawn over, unless asked for.
  Progress* const input_watcher =
      platform.surroundings.input_is_terminal && line.settings.progress == ProgressMode::Auto
          ? nullptr
          : watcher;
  state.sessions.logs_in_run = static_cast<std::size_t>(
      std::count_if(line.arguments.begin(), line.arguments.end(), [](const Argument& argument) {
        return argument.role == ArgumentRole::Log || argument.role == ArgumentRole::StandardInput;
      }));
  for (const Argument& argument : line.arguments) {
    if (argument.role == ArgumentRole::Log) {
      read_file(platform, state, *argument.text, *argument.text, k_log_file,
                read_log_named(*argument.text, watcher));
    } else if (argument.role == ArgumentRole::StandardInput) {
      read_standard_input(platform, state, read_log_named(standard_input, input_watcher));
    }
  }
  end_of_logs(state);
  progress.reset();  // the line is cleared before the report

  RunTotals& totals = state.totals;
  totals.grand_total = totals.bytes_received + totals.bytes_sent + totals.bytes_created;

  print_formatted_report(
      out,
      ReportInput{state.config, state.table, totals, state.config_read, state.config_path,
                  platform.clock(), periods, state.period_unit},
      state.format);
  return 0;
}

// The rules the report is drawn with: --rules, else TAVRIN_RULES, else
// auto. `note` gets the line about a TAVRIN_RULES that names no style.
RuleStyle chosen_rules(const RunSettings& settings, const Surroundings& surroundings,
                       std::string& note) {
  if (settings.rules_given || surroundings.rules == nullptr) return settings.rules;
  RuleStyle style = RuleStyle::Auto;
  if (!rule_style_named(surroundings.rules, style)) {
    note = std::string("tavrin: TAVRIN_RULES: unknown rules \"") + surroundings.rules +
           "\" (auto, cp437, utf-8 or ascii); drawn as with auto\n";
  }
  return style;
}

// `what` could not be written: its line, and status 5. Standard output is
// what failed, so nothing more is written to it.
int write_failed(Sink& out, Sink& err, const std::string& what) {
  const std::string reason = out.failure();
  const RunEnding ending = ending_of(
      FatalError(ErrorCode::WriteFailed, 0,
                 reason.empty() ? "cannot write " + what : "cannot write " + what + ": " + reason,
                 "standard output"));
  err.write(ending.err);
  return ending.status;
}

}  // namespace

int run(std::span<const std::string> arguments, Platform& platform) {
  const CommandLine line = read_command_line(arguments.empty() ? arguments : arguments.subspan(1));
  if (line.request != Request::Run) {
    if (line.request == Request::Help) {
      print_help(platform.out);
    } else {
      print_version(platform.out);
    }
    const int status =
        platform.out.flush()
            ? 0
            : write_failed(platform.out, platform.err,
                           line.request == Request::Help ? "the help" : "the version");
    platform.err.flush();
    return status;
  }

  std::string note;
  StyledRules styled(platform.out, chosen_rules(line.settings, platform.surroundings, note));
  // Under --strict nothing is shown before the run is known to have no
  // warning: some are found only once every log is read.
  HeldOutput held(styled);
  Sink& out = line.settings.strict ? static_cast<Sink&>(held) : styled;
  // Standard output of the text form holds the run's messages; that of
  // the other forms the document or nothing, the messages being for the
  // text alone.
  NoOutput no_messages;
  const bool text = line.settings.format == ReportFormat::Text;
  Platform run_platform{text ? out : no_messages, platform.err, platform.files, platform.clock,
                        platform.surroundings};
  RunState state;
  state.format = line.settings.format;
  state.period_unit = line.settings.by;
  if (text) print_banner(out);
  int status = 0;
  std::string error_line;
  try {
    status = run_sequence(line, run_platform, out, state);
  } catch (const FatalError& error) {
    const RunEnding ending = ending_of(error);
    run_platform.out.write(ending.out);
    status = ending.status;
    error_line = ending.err;
  }
  // A run that ends in an error keeps its status and its message; only one
  // that would have printed the report stops for its warnings.
  const std::uint64_t warnings = state.diagnostics.total() + (note.empty() ? 0 : 1);
  if (line.settings.strict && status == 0 && warnings != 0) {
    const RunEnding ending = strict_ending(warnings);
    status = ending.status;
    error_line = ending.err;
  } else {
    held.deliver();
  }
  const bool written = styled.flush();

  // On a terminal the diagnostics follow the report or the message.
  Sink& err = platform.err;
  err.write(note);
  err.write(state.diagnostics.text());
  err.write(error_line);
  if (!written && status == 0) status = write_failed(styled, err, "the report");
  err.flush();
  return status;
}

}  // namespace tavrin
