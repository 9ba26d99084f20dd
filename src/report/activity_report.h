// The "HUB Activity" report: the configuration used, the date range, the
// hub's totals and one block per node in the order the nodes were first met.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/run_config.h"
#include "log/node_table.h"
#include "log/period_book.h"
#include "os/local_time.h"
#include "os/output.h"

namespace tavrin {

struct ReportInput {
  const RunConfig& config;
  const NodeTable& table;
  const RunTotals& totals;  // grand_total set
  bool config_read;
  std::string_view config_path;  // used when config_read
  LocalTime now;
  // The figures per day, and the periods the form shows of them; none
  // for the text report.
  const PeriodBook* periods = nullptr;
  PeriodUnit period_unit = PeriodUnit::None;
  std::size_t threads = 1;  // that may make the periods of a form
};

void print_report(Sink& out, const ReportInput& input);

// The configuration file's name as the title shows it: the last component of
// the path, base name cut to 8 characters and extension to its point and 3
// more, letters upper-cased.
std::string display_name(std::string_view path);

struct HoursMinutes {
  std::uint32_t hours;
  std::uint32_t minutes;
};
HoursMinutes split_connect_time(std::uint32_t seconds);

// HH:MM with at least two hour digits; a negative sum shows its magnitude
// after a minus sign.
std::string format_connect_time(std::int32_t seconds);

}  // namespace tavrin
