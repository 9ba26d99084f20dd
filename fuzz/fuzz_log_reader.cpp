// The log reader alone, over a log from the fuzzer.
//
// Input: one byte of flags, then the log.
//   flags bit 0:    read with a date range and include and exclude lists
//                   instead of the default settings
//   flags bits 1-7: 0 the log is delivered whole, otherwise in reads of that
//                   many bytes
#include <cstddef>
#include <cstdint>

#include "base/fatal_error.h"
#include "config/run_config.h"
#include "dostext/piece_reader.h"
#include "fuzz_support.h"
#include "log/log_reader.h"
#include "log/node_table.h"

namespace {

using tavrin::fuzz::check;

// Fills in the settings directly, without the configuration reader, so each list needs its switch
// set as well as its entries.
tavrin::RunConfig filtering_config() {
  tavrin::RunConfig config;
  // Seconds since 1970: 8035 days of 86400. The end is 366 days later less one second, as 1992 is
  // a leap year.
  config.begin = 694224000;  // 01/01/92
  config.end = 725846399;  // 12/31/92 23:59:59
  config.include_on = true;
  tavrin::node_list_reset(config.include_list);
  // HUB1 is also on the exclude list below, so one name is both included and excluded.
  for (const char* name : {"ALPHA", "BETA42", "HUB1", "", "N0DE"}) {
    tavrin::node_list_append(config.include_list, name);
  }
  config.exclude_on = true;
  tavrin::node_list_reset(config.exclude_list);
  tavrin::node_list_append(config.exclude_list, "HUB1");
  return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Both configurations are built on the first call and shared by later inputs; being const, they
  // carry nothing from one input to the next.
  static const tavrin::RunConfig k_default_config;
  static const tavrin::RunConfig k_filtering_config = filtering_config();

  tavrin::fuzz::Input input(data, size);
  const std::uint8_t flags = input.byte();
  const tavrin::RunConfig& config = (flags & 1) != 0 ? k_filtering_config : k_default_config;
  const std::size_t chunk = (flags >> 1) != 0 ? flags >> 1 : static_cast<std::size_t>(-1);
  tavrin::MemorySource file(input.rest(), chunk);

  tavrin::NodeTable table;
  tavrin::RunTotals totals;
  tavrin::SessionState state;
  tavrin::Diagnostics diagnostics;
  diagnostics.begin_file("fuzz.log");
  // The table is local to this input and is reset before read_log fills it.
  tavrin::reset_node_table(table);
  try {
    tavrin::read_log(file, config, table, totals, state, diagnostics);
  } catch (const tavrin::FatalError& error) {
    using tavrin::ErrorCode;
    switch (error.code()) {
      case ErrorCode::MissingSessionEnd:
      case ErrorCode::SessionEndBeforeStart:
      case ErrorCode::TooManyNodes:
      case ErrorCode::InvalidDate:
        check(error.line_number() >= 1, "a log error names a line of the log");
        break;
      default:
        check(false, "the log reader raises only errors 1 to 4");
    }
    // The two session errors may come without a description, so only these two codes are held to
    // one.
    if (error.code() == ErrorCode::InvalidDate || error.code() == ErrorCode::TooManyNodes) {
      check(!error.what_happened().empty(), "a bad date and the 201st node are described");
    }
    if (error.code() == ErrorCode::TooManyNodes) {
      check(table.size() == tavrin::k_node_slots, "the table is full when a node does not fit");
    }
  }
  // Reached after a caught error as well, so a log that fails halfway must still leave the table,
  // totals and session state consistent.
  tavrin::fuzz::check_diagnostics(diagnostics.text(), false);
  tavrin::fuzz::check_table(table, totals);
  // Slot 0 is allowed even in an empty table; any other slot must lie below the size. With 3
  // nodes, 0 to 2 pass and 3 fails.
  check(
      state.current_node >= 0 && static_cast<std::size_t>(state.current_node) <= table.size() &&
          (state.current_node == 0 || static_cast<std::size_t>(state.current_node) < table.size()),
      "the current node is slot 0 or a named slot");
  // Comparing addresses is enough, because config refers to one of the two static objects.
  if (&config == &k_filtering_config) {
    for (std::size_t slot = 0; slot < table.size(); ++slot) {
      check(tavrin::node_selected(config, table[slot].name), "only selected nodes get a slot");
    }
  }
  return 0;
}
