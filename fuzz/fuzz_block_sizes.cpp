// The same text read in blocks of two sizes must give the same result: a
// small block size taken from the input, with short reads from the source,
// against the default block size with the text delivered whole. A log is
// also read by 1 to 8 threads, cut into tiny ranges or, as a pipe, into
// small blocks, and must give what one thread gives.
//
// Input: three bytes, then the text.
//   byte 0 bits 0-6: the small block size less one (1 to 128)
//   byte 0 bit 7:    the text is a configuration file, not a log
//   byte 1 bit 0:    logs are read with a date range and node lists
//   byte 1 bits 1-7: the reads of the small-block side and of the pipe
//                    deliver at most that many bytes (0: no limit)
//   byte 2 bits 0-2: threads less one (1 to 8)
//   byte 2 bit 3:    the threads read the log as a pipe, in blocks of 80
//                    bytes plus the small block size
//   byte 2 bits 4-7: the size of the ranges, from a table of 1 to 4096
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "base/fatal_error.h"
#include "config/config_reader.h"
#include "config/run_config.h"
#include "dostext/piece_reader.h"
#include "fuzz_support.h"
#include "log/log_reader.h"
#include "log/node_table.h"

namespace {

using tavrin::fuzz::check;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Failure {
  tavrin::ErrorCode code;
  std::int64_t line_number;
};

struct LogResult {
  tavrin::NodeTable table;
  tavrin::RunTotals totals;
  tavrin::SessionState state;
  tavrin::Diagnostics diagnostics;
  std::optional<Failure> failure;
};

void read_log_with(LogResult& result, std::string_view text, const tavrin::RunConfig& config,
                   std::size_t block_size, std::size_t chunk) {
  tavrin::reset_node_table(result.table);
  tavrin::MemorySource file(text, chunk);
  try {
    tavrin::read_log(file, config, result.table, result.totals, result.state, result.diagnostics,
                     tavrin::LogReading{.block_size = block_size});
  } catch (const tavrin::FatalError& error) {
    result.failure = Failure{error.code(), error.line_number()};
  }
}

// A log that can only be read front to back.
class Pipe : public tavrin::ByteSource {
 public:
  Pipe(std::string_view bytes, std::size_t chunk) : bytes_(bytes, chunk) {}
  std::size_t read(char* buffer, std::size_t size) override { return bytes_.read(buffer, size); }

 private:
  tavrin::MemorySource bytes_;
};

void read_log_threaded(LogResult& result, std::string_view text, const tavrin::RunConfig& config,
                       const tavrin::LogReading& reading, bool pipe, std::size_t chunk) {
  tavrin::reset_node_table(result.table);
  tavrin::MemorySource file(text);
  Pipe stream(text, chunk);
  tavrin::ByteSource& source = pipe ? static_cast<tavrin::ByteSource&>(stream) : file;
  try {
    tavrin::read_log(source, config, result.table, result.totals, result.state, result.diagnostics,
                     reading);
  } catch (const tavrin::FatalError& error) {
    result.failure = Failure{error.code(), error.line_number()};
  }
}

void compare_failures(const std::optional<Failure>& a, const std::optional<Failure>& b) {
  check(a.has_value() == b.has_value(), "both readings fail or neither");
  if (a) {
    check(a->code == b->code, "both readings fail with the same code");
    check(a->line_number == b->line_number, "both readings fail at the same line");
  }
}

void compare_logs(const LogResult& a, const LogResult& b) {
  compare_failures(a.failure, b.failure);
  check(a.table.size() == b.table.size(), "the same number of nodes");
  for (std::size_t slot = 0; slot < tavrin::k_node_slots; ++slot) {
    const tavrin::NodeRecord& x = a.table[slot];
    const tavrin::NodeRecord& y = b.table[slot];
    check(x.name == y.name, "the same node names in the same slots");
    check(x.connect_seconds == y.connect_seconds, "the same connect time per node");
    check(same_bits(x.bytes_received, y.bytes_received), "the same bytes received per node");
    check(same_bits(x.bytes_sent, y.bytes_sent), "the same bytes sent per node");
    check(same_bits(x.bytes_created, y.bytes_created), "the same bytes created per node");
    check(x.times_on == y.times_on, "the same times on per node");
  }
  const tavrin::RunTotals& s = a.totals;
  const tavrin::RunTotals& t = b.totals;
  check(s.sessions == t.sessions, "the same session count");
  check(s.connect_seconds == t.connect_seconds, "the same total connect time");
  check(same_bits(s.bytes_received, t.bytes_received), "the same total bytes received");
  check(same_bits(s.bytes_sent, t.bytes_sent), "the same total bytes sent");
  check(same_bits(s.bytes_created, t.bytes_created), "the same total bytes created");
  check(a.state.session_open == b.state.session_open, "the same session state");
  check(a.state.current_node == b.state.current_node, "the same current node");
  check(a.state.session_start == b.state.session_start, "the same session start");
}

struct ConfigResult {
  tavrin::RunConfig config;
  std::optional<Failure> failure;
};

void read_config_with(ConfigResult& result, std::string_view text, std::size_t block_size,
                      std::size_t chunk) {
  tavrin::MemorySource file(text, chunk);
  tavrin::Diagnostics diagnostics;
  tavrin::ListedNames listed;
  try {
    tavrin::read_configuration(file, result.config, diagnostics, listed, block_size);
  } catch (const tavrin::FatalError& error) {
    result.failure = Failure{error.code(), error.line_number()};
  }
}

void compare_configs(const ConfigResult& a, const ConfigResult& b) {
  compare_failures(a.failure, b.failure);
  const tavrin::RunConfig& x = a.config;
  const tavrin::RunConfig& y = b.config;
  check(x.begin == y.begin && x.end == y.end, "the same date range");
  check(x.include_on == y.include_on && x.include_list.text == y.include_list.text,
        "the same include list");
  check(x.exclude_on == y.exclude_on && x.exclude_list.text == y.exclude_list.text,
        "the same exclude list");
  check(x.dollars_on == y.dollars_on && same_bits(x.dollars, y.dollars), "the same dollars");
}

tavrin::RunConfig filtering_config() {
  tavrin::RunConfig config;
  tavrin::MemorySource file(
      "begindate=01/01/92\nenddate=12/31/92\ninclude=ALPHA\ninclude=BETA42\ninclude=HUB1\n"
      "include=\nexclude=HUB1\n");
  tavrin::Diagnostics diagnostics;
  tavrin::ListedNames listed;
  tavrin::read_configuration(file, config, diagnostics, listed);
  return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tavrin::RunConfig k_default_config;
  static const tavrin::RunConfig k_filtering_config = filtering_config();

  tavrin::fuzz::Input input(data, size);
  const std::uint8_t first = input.byte();
  const std::uint8_t second = input.byte();
  const std::uint8_t third = input.byte();
  const std::size_t small_block = 1 + (first & 0x7F);
  const std::size_t chunk = (second >> 1) != 0 ? second >> 1 : static_cast<std::size_t>(-1);
  const std::string_view text = input.rest();
  const std::size_t whole = static_cast<std::size_t>(-1);

  if ((first & 0x80) != 0) {
    ConfigResult small;
    ConfigResult large;
    read_config_with(small, text, small_block, chunk);
    read_config_with(large, text, tavrin::k_default_block_size, whole);
    compare_configs(small, large);
    return 0;
  }
  const tavrin::RunConfig& config = (second & 1) != 0 ? k_filtering_config : k_default_config;
  // The tables are large; keep them off the stack.
  static LogResult small;
  static LogResult large;
  static LogResult threaded;
  small = LogResult{};
  large = LogResult{};
  threaded = LogResult{};
  read_log_with(small, text, config, small_block, chunk);
  read_log_with(large, text, config, tavrin::k_default_block_size, whole);
  compare_logs(small, large);

  static constexpr std::size_t k_range_sizes[16] = {1,  2,  3,  5,  8,   13,  21,   34,
                                                    55, 79, 80, 81, 100, 160, 1000, 4096};
  tavrin::LogReading reading;
  reading.block_size = small_block;
  reading.threads = 1 + (third & 7);
  reading.range_size = k_range_sizes[third >> 4];
  reading.stream_block = 80 + small_block;
  reading.threads_from = 0;
  read_log_threaded(threaded, text, config, reading, (third & 8) != 0, chunk);
  compare_logs(threaded, large);
  return 0;
}
