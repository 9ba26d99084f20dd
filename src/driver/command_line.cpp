/*
 * Sorts the arguments of the command line into roles in one pass, left to right, and fills in the
 * run's settings on the way. The long options go through a table whose entries write straight into
 * the settings or the request, and a text coming back from an entry turns the argument into an
 * invalid option. Two flags carry state along the pass: whether "--" has ended the options, and
 * whether an invalid option has come yet. A last step runs after the pass, since it depends on the
 * final report form.
 */
#include "driver/command_line.h"

#include <utility>

#include "base/ascii.h"

namespace tavrin {

namespace {

// The value that `name`, in any letter case, stands for in `table`; false,
// `value` untouched, when it names none.
template <typename Value, std::size_t N>
bool value_named(std::string_view name, const std::pair<std::string_view, Value> (&table)[N],
                 Value& value) {
  // The first match wins, and several names may share a value: "utf-8" and "utf8" are two rows of
  // the style table with one meaning.
  for (const auto& [known, meant] : table) {
    if (same_but_for_case(name, known)) {
      value = meant;
      return true;
    }
  }
  return false;
}

// A long option: its name after the two dashes, whether it takes a value
// after '=', and what it sets. `apply` returns what is wrong with the
// value, or nothing.
struct LongOption {
  std::string_view name;
  bool takes_value;
  // A plain function pointer: the lambdas of the table capture nothing, so they convert to it and
  // the table can be constexpr. An empty string means success, so a refusal must have some text.
  std::string (*apply)(std::string_view value, RunSettings& settings, Request& request);
};

constexpr LongOption k_long_options[] = {
    {"help", false,
     [](std::string_view, RunSettings&, Request& request) {
       request = Request::Help;
       return std::string();
     }},
    {"version", false,
     [](std::string_view, RunSettings&, Request& request) {
       request = Request::Version;
       return std::string();
     }},
    {"rules", true,
     [](std::string_view value, RunSettings& settings, Request&) {
       if (!rule_style_named(value, settings.rules)) {
         return "unknown rules \"" + std::string(value) + "\" (auto, cp437, utf-8 or ascii)";
       }
       // Set only once the name is accepted: a refused --rules leaves both the style and this flag
       // as they were.
       settings.rules_given = true;
       return std::string();
     }},
    {"format", true,
     [](std::string_view value, RunSettings& settings, Request&) {
       if (!report_format_named(value, settings.format)) {
         return "unknown report form \"" + std::string(value) + "\" (text, csv, json or html)";
       }
       return std::string();
     }},
    {"by", true,
     [](std::string_view value, RunSettings& settings, Request&) {
       static constexpr std::pair<std::string_view, PeriodUnit> k_units[] = {
           {"day", PeriodUnit::Day}, {"month", PeriodUnit::Month}};
       if (!value_named(value, k_units, settings.by)) {
         return "unknown period \"" + std::string(value) + "\" (day or month)";
       }
       return std::string();
     }},
    {"progress", false,
     [](std::string_view, RunSettings& settings, Request&) {
       // Shares its field with --no-progress, so the later of the two on the command line decides.
       settings.progress = ProgressMode::Always;
       return std::string();
     }},
    {"no-progress", false,
     [](std::string_view, RunSettings& settings, Request&) {
       settings.progress = ProgressMode::Never;
       return std::string();
     }},
    {"strict", false,
     [](std::string_view, RunSettings& settings, Request&) {
       settings.strict = true;
       return std::string();
     }},
};

constexpr std::string_view k_config_option = "--config";
constexpr std::string_view k_unknown_option = "unknown option; tavrin --help lists the options";

// Reads the long option `text` ("--name" or "--name=value") into
// `settings` and `request`; what is wrong with it, or nothing.
std::string read_long_option(std::string_view text, RunSettings& settings, Request& request) {
  // The caller must have checked for the two dashes, since remove_prefix does not check the
  // length.
  text.remove_prefix(2);
  const std::size_t equals = text.find('=');
  // The split is at the first '=', so "--rules=a=b" has the name "rules" and the value "a=b".
  // Without an '=' the count is npos and the name is the whole text. Names are compared exactly
  // here, while values are matched in any letter case.
  const std::string_view name = text.substr(0, equals);
  for (const LongOption& option : k_long_options) {
    if (option.name != name) continue;
    if (!option.takes_value && equals != std::string_view::npos) {
      return "--" + std::string(name) + " takes no value";
    }
    if (option.takes_value && equals == std::string_view::npos) {
      return "--" + std::string(name) + " needs a value, as in --" + std::string(name) + "=VALUE";
    }
    // An empty value, as in "--format=", is still a value and goes to the option, whose own lookup
    // refuses it.
    return option.apply(
        equals == std::string_view::npos ? std::string_view() : text.substr(equals + 1), settings,
        request);
  }
  return std::string(k_unknown_option);
}

// Looks at the letter after the first character only: "/c" with no path after it passes here,
// while a lone "-" is too short and is invalid.
bool is_invalid_option(const std::string& argument) {
  return argument.size() < 2 || (argument[1] != 'c' && argument[1] != 'C');
}

// The text report is the one of old, with no periods: a --by with it is
// an invalid option, each one given.
void refuse_periods_of_text(CommandLine& line) {
  // Must run after all arguments are read, because --format may follow --by: "--by=day
  // --format=csv" is valid though the form was still text when --by was met.
  if (line.settings.format != ReportFormat::Text || line.settings.by == PeriodUnit::None) return;
  for (Argument& argument : line.arguments) {
    // A --by with a bad period already has the role BadLongOption and is passed over, keeping its
    // own message. One that was accepted must have had an '=', so this prefix finds it.
    if (argument.role != ArgumentRole::Setting || !argument.text->starts_with("--by=")) continue;
    argument.role = ArgumentRole::BadLongOption;
    // As a setting the argument was left out of the count; as an invalid option it belongs in it.
    ++line.named;
    argument.problem =
        "--by gives the periods of the csv, json and html forms; the text report has none "
        "(add --format=csv, json or html)";
  }
}

}  // namespace

bool report_format_named(std::string_view name, ReportFormat& format) {
  static constexpr std::pair<std::string_view, ReportFormat> k_formats[] = {
      {"text", ReportFormat::Text},
      {"csv", ReportFormat::Csv},
      {"json", ReportFormat::Json},
      {"html", ReportFormat::Html}};
  return value_named(name, k_formats, format);
}

bool rule_style_named(std::string_view name, RuleStyle& style) {
  static constexpr std::pair<std::string_view, RuleStyle> k_styles[] = {
      {"auto", RuleStyle::Auto},
      {"cp437", RuleStyle::Cp437},
      {"utf-8", RuleStyle::Utf8},
      {"utf8", RuleStyle::Utf8},
      {"ascii", RuleStyle::Ascii}};
  return value_named(name, k_styles, style);
}

CommandLine read_command_line(std::span<const std::string> arguments) {
  CommandLine line;
  line.arguments.reserve(arguments.size());
  bool options_ended = false;
  bool invalid_seen = false;  // a --help or --version after it is not acted on
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Holds a pointer to the caller's string, not a copy, so the strings behind `arguments` must
    // outlive the CommandLine. Log is the role that stays when no branch below matches, as for an
    // empty argument.
    Argument read{&argument, ArgumentRole::Log, {}, false, {}};
    if (options_ended) {
      if (argument == "-") read.role = ArgumentRole::StandardInput;
    } else if (argument == "--") {
      read.role = ArgumentRole::EndOfOptions;
      options_ended = true;
    } else if (argument == k_config_option ||
               (argument.starts_with(k_config_option) && argument[k_config_option.size()] == '=')) {
      // As GNU options take a value: glued after '=', or the next argument
      // whatever it holds.
      read.role = ArgumentRole::ConfigFile;
      if (argument.size() > k_config_option.size()) {
        read.path = argument.substr(k_config_option.size() + 1);
      } else if (i + 1 < arguments.size()) {
        // Moves the loop past the path so that it is not read again as an argument. In "--config
        // -- x" the "--" is the path, the options do not end, and x is a log.
        read.path = arguments[++i];
      } else {
        read.role = ArgumentRole::BadLongOption;
        read.problem = "--config needs a value, as in --config=FILE";
        invalid_seen = true;
      }
    } else if (argument.starts_with("--")) {
      Request request = Request::Run;
      read.problem = read_long_option(argument, line.settings, request);
      if (read.problem.empty()) {
        read.role = ArgumentRole::Setting;
        // The first --help or --version wins. An invalid option that comes later does not take the
        // request back.
        if (request != Request::Run && line.request == Request::Run && !invalid_seen)
          line.request = request;
      } else {
        read.role = ArgumentRole::BadLongOption;
        // Told by comparing the message itself, so no other problem text may equal
        // k_unknown_option.
        read.unknown = read.problem == k_unknown_option;
        invalid_seen = true;
      }
    } else if (!argument.empty() && (argument[0] == '/' || argument[0] == '-')) {
      read.role = ArgumentRole::Option;
      if (is_invalid_option(argument)) invalid_seen = true;
    }
    if (read.role != ArgumentRole::Setting && read.role != ArgumentRole::EndOfOptions) ++line.named;
    line.arguments.push_back(std::move(read));
  }
  refuse_periods_of_text(line);
  return line;
}

}  // namespace tavrin
