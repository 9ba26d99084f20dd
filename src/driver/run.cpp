#include "driver/run.h"

#include "config/config_reader.h"
#include "config/run_config.h"
#include "driver/fatal_error.h"
#include "driver/usage_text.h"
#include "report/activity_report.h"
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

struct RunState {
  std::string config_path;  // the last configuration file opened or tried
  bool config_read = false;
  RunConfig config;
  NodeTable table;
  RunTotals totals;
  ReaderState reader;
};

// Hands an open file to `reader`. A reading that fails part way ends the
// run as a file that cannot be opened does: usage text, then `failure`.
template <typename Reader>
void read_opened(Platform& platform, ByteSource& file, ErrorCode failure, Reader&& reader) {
  try {
    reader(file);
  } catch (const ReadFailure&) {
    print_usage(platform.out);
    throw FatalError(failure);
  }
}

// Opens the file at `path` and hands it to `reader`; a file that cannot be
// opened ends the run after the usage text.
template <typename Reader>
void read_file(Platform& platform, const std::string& path, ErrorCode failure, Reader&& reader) {
  std::string reason;
  std::unique_ptr<ByteSource> file = platform.files.open(path, reason);
  if (file == nullptr) {
    print_usage(platform.out);
    throw FatalError(failure);
  }
  read_opened(platform, *file, failure, reader);
}

int run_sequence(std::span<const std::string> arguments, Platform& platform) {
  Sink& out = platform.out;
  if (arguments.size() < 2) {
    print_usage(out);
    throw FatalError(ErrorCode::NoArguments);
  }
  const std::span<const std::string> named = arguments.subspan(1);

  RunState state;
  reset_node_table(state.table);
  auto read_config = [&](ByteSource& file) { read_configuration(file, state.config); };

  for (const std::string& argument : named) {
    if (!is_option(argument)) continue;
    if (!is_config_option(argument)) {
      out.write("Invalid option: " + argument + "\n\n");
      print_usage(out);
      throw FatalError(ErrorCode::InvalidOption);
    }
    state.config_read = true;
    state.config_path = argument.substr(2);
    read_file(platform, state.config_path, ErrorCode::ConfigOpen, read_config);
  }

  if (!state.config_read) {
    state.config_path = k_default_config;
    std::string reason;
    if (std::unique_ptr<ByteSource> file = platform.files.open(state.config_path, reason)) {
      state.config_read = true;
      read_opened(platform, *file, ErrorCode::ConfigOpen, read_config);
    }
  }

  for (const std::string& argument : named) {
    if (is_option(argument)) continue;
    read_file(platform, argument, ErrorCode::LogOpen, [&](ByteSource& file) {
      read_log(file, state.config, state.table, state.totals, state.reader);
    });
  }

  RunTotals& totals = state.totals;
  totals.grand_total = totals.bytes_received + totals.bytes_sent + totals.bytes_created;

  print_report(out, ReportInput{state.config, state.table, totals, state.config_read,
                                state.config_path, platform.clock()});
  return 0;
}

}  // namespace

int run(std::span<const std::string> arguments, Platform& platform) {
  Sink& out = platform.out;
  print_banner(out);
  int status = 0;
  try {
    status = run_sequence(arguments, platform);
  } catch (const FatalError& error) {
    out.write(error_text(error.code(), error.line_number()));
    out.write(std::string_view(&k_bel, 1));
    status = exit_status(error.code());
  }
  if (!out.flush() && status == 0) {
    platform.err.write("Error writing report!\n");
    platform.err.flush();
    status = static_cast<int>(ErrorCode::WriteFailed);
  }
  return status;
}

}  // namespace tavrin
