// What each argument of the command line is to the run.
//
// An argument that begins with '/' or '-' is an option, read as it always
// was: /c (or -c, /C, -C) with a configuration file's path glued to the
// letter, and any other letter an invalid option. The arguments that begin
// with two dashes are the long options: --config=FILE (or --config, then
// FILE as the next argument) names a configuration file as /cFILE does,
// the few in the table of command_line.cpp are settings of the run, and any
// other one is an invalid option too. A "--" ends the options: every argument after it is a
// log file whatever its first character, and "-" alone there is standard
// input. Any other argument is a log file.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "log/period_book.h"
#include "os/terminal.h"
#include "report/report_forms.h"

namespace tavrin {

enum class ProgressMode { Auto, Always, Never };

// The settings that the long options give.
struct RunSettings {
  RuleStyle rules = RuleStyle::Auto;
  bool rules_given = false;  // by --rules, which wins over the environment
  ProgressMode progress = ProgressMode::Auto;
  ReportFormat format = ReportFormat::Text;  // the last --format wins
  bool strict = false;  // --strict: a run that warns prints no report
  PeriodUnit by = PeriodUnit::None;  // --by: the periods of csv and json; the last wins
};

enum class ArgumentRole {
  Option,  // '/' or '-' and more, not "--": the c option or an invalid one
  Setting,  // a long option of the table, with a value it takes
  ConfigFile,  // --config with its path: a c option by another name
  BadLongOption,  // "--" and more: not in the table, or a value it does not take
  EndOfOptions,  // the first "--"
  Log,  // the path of a log file
  StandardInput,  // "-" after "--"
};

struct Argument {
  const std::string* text;  // as given
  ArgumentRole role;
  std::string problem;  // BadLongOption: what is wrong, for the diagnostic
  bool unknown = false;  // BadLongOption: no long option has that name
  std::string path;  // ConfigFile: the configuration file's path
};

// What the run is asked for. A --help or --version asks for its text
// instead of a run, unless an invalid option comes before it.
enum class Request { Run, Help, Version };

struct CommandLine {
  std::vector<Argument> arguments;  // every argument after the program's name, in order
  RunSettings settings;
  Request request = Request::Run;
  // How many arguments name something for the run to do: all but the
  // settings and the "--" (a --config and its path count once).
  std::size_t named = 0;
};

// `arguments` without the program's name.
CommandLine read_command_line(std::span<const std::string> arguments);

// The form a --format value names (text, csv, json or html). False when it
// names none.
bool report_format_named(std::string_view name, ReportFormat& format);

// The style a --rules value or TAVRIN_RULES names (auto, cp437, utf-8 or
// utf8, ascii, in any letter case). False when it names none.
bool rule_style_named(std::string_view name, RuleStyle& style);

}  // namespace tavrin
