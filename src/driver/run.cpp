#include "driver/run.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/diagnostics.h"
#include "base/fatal_error.h"
#include "config/config_reader.h"
#include "driver/command_line.h"
#include "driver/error_text.h"
#include "driver/held_output.h"
#include "driver/log_files.h"
#include "driver/log_set.h"
#include "driver/option_errors.h"
#include "driver/progress.h"
#include "driver/run_logs.h"
#include "driver/run_state.h"
#include "driver/run_warnings.h"
#include "driver/usage_text.h"
#include "log/log_reader.h"
#include "report/report_forms.h"

namespace tavrin {

namespace {

// The progress line first shows after the run has gone on this long, and
// is drawn afresh this often.
constexpr std::chrono::milliseconds k_progress_delay{1000};
constexpr std::chrono::milliseconds k_progress_interval{500};

bool is_config_option(const std::string& argument) {
  return argument.size() >= 2 && (argument[1] == 'c' || argument[1] == 'C');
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
    read_configuration(file, state.config, state.diagnostics, state.listed);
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

  // The page shows traffic over time whether asked or not.
  PeriodBook* const periods =
      state.period_unit == PeriodUnit::None && state.format != ReportFormat::Html ? nullptr
                                                                                  : &state.periods;
  read_logs(line, platform, state, progress ? &*progress : nullptr, periods);
  end_of_logs(state);
  progress.reset();  // the line is cleared before the report

  RunTotals& totals = state.totals;
  totals.grand_total = totals.bytes_received + totals.bytes_sent + totals.bytes_created;

  print_formatted_report(
      out,
      ReportInput{state.config, state.table, totals, state.config_read, state.config_path,
                  platform.clock(), periods, state.period_unit, platform.surroundings.threads},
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
