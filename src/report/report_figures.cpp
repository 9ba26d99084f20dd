#include "report/report_figures.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <utility>

#include "calendar/timestamp.h"
#include "log/exact_sums.h"
#include "report/number_format.h"

namespace tavrin {

double share(double part, double grand_total, double scale) {
  if (grand_total == 0.0) return 0.0;
  return part / grand_total * scale;
}

namespace {

ReportFigures line_figures(std::string_view name, double received, double sent, double created,
                           double grand_total) {
  ReportFigures f;
  f.name = name;
  f.bytes_received = received;
  f.bytes_sent = sent;
  f.bytes_created = created;
  f.bytes_sent_total = sent + created;
  f.bytes_total = (received + sent) + created;
  f.percent_received = share(f.bytes_received, grand_total, 100.0);
  f.percent_sent = share(f.bytes_sent_total, grand_total, 100.0);
  f.percent_total = share(f.bytes_total, grand_total, 100.0);
  return f;
}

// The amount in whole cents, rounded half away from zero; none where the
// amount is not finite or its cents are not all exact in a double.
std::optional<std::int64_t> whole_cents(double dollars) {
  constexpr double k_exact = 9007199254740992.0;  // 2^53
  const double cents = std::round(dollars * 100.0);
  if (!(std::fabs(cents) < k_exact)) return std::nullopt;
  return static_cast<std::int64_t>(cents);
}

}  // namespace

std::vector<std::int64_t> apportion_cents(const std::vector<double>& parts, double grand_total,
                                          std::int64_t cents) {
  std::vector<std::int64_t> whole(parts.size(), 0);
  if (grand_total == 0.0 || !std::isfinite(grand_total) || parts.empty()) return whole;
  const std::int64_t magnitude = cents < 0 ? -cents : cents;
  std::vector<double> fraction(parts.size());
  std::int64_t given = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    double exact = share(parts[i], grand_total, static_cast<double>(magnitude));
    if (!std::isfinite(exact)) exact = 0.0;
    const double floor = std::clamp(std::floor(exact), 0.0, static_cast<double>(magnitude));
    whole[i] = static_cast<std::int64_t>(floor);
    fraction[i] = exact - floor;
    given += whole[i];
  }
  // The parts by their fractions, largest first, the first listed of equal
  // ones first: the cents left over go to them in that order.
  std::vector<std::size_t> order(parts.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return fraction[a] > fraction[b]; });
  // The rounding of the shares can leave more than one cent per part over,
  // or give out more than there is: the difference goes round the parts in
  // the same order, never below zero cents.
  for (std::size_t k = 0; given != magnitude; k = (k + 1) % order.size()) {
    std::int64_t& part = whole[order[k]];
    if (given < magnitude) {
      ++part;
      ++given;
    } else if (part > 0) {
      --part;
      --given;
    }
  }
  if (cents < 0) {
    for (std::int64_t& part : whole) part = -part;
  }
  return whole;
}

RunFigures report_figures(const ReportInput& in) {
  const RunTotals& totals = in.totals;
  const double grand_total = totals.grand_total;
  RunFigures run;
  run.hub =
      line_figures({}, totals.bytes_received, totals.bytes_sent, totals.bytes_created, grand_total);
  run.hub.times_on = totals.sessions;
  run.hub.connect_seconds = totals.connect_seconds;
  run.hub.dollars = in.config.dollars_on ? in.config.dollars : 0.0;
  run.node_count = static_cast<std::int16_t>(in.table.size());
  for (std::size_t slot = 0; slot < k_node_slots && !in.table[slot].empty(); ++slot) {
    const NodeRecord& node = in.table[slot];
    ReportFigures f = line_figures(node.name, node.bytes_received, node.bytes_sent,
                                   node.bytes_created, grand_total);
    f.slot = static_cast<int>(slot);
    f.times_on = node.times_on;
    f.connect_seconds = node.connect_seconds;
    if (in.config.dollars_on) f.dollars = share(f.bytes_total, grand_total, in.config.dollars);
    run.nodes.push_back(f);
  }
  if (in.config.dollars_on) {
    run.hub.cents = whole_cents(in.config.dollars);
    if (run.hub.cents) {
      std::vector<double> parts;
      for (const ReportFigures& node : run.nodes) parts.push_back(node.bytes_total);
      const std::vector<std::int64_t> cents = apportion_cents(parts, grand_total, *run.hub.cents);
      for (std::size_t i = 0; i < run.nodes.size(); ++i) run.nodes[i].cents = cents[i];
    }
  }
  return run;
}

std::string full_date_text(int year, int month, int day) {
  return zero_padded(1900 + static_cast<std::int64_t>(year), 4) + "-" + zero_padded(month, 2) +
         "-" + zero_padded(day, 2);
}

namespace {

void add_period(PeriodNode& sum, const PeriodNode& part) {
  sum.times_on += part.times_on;
  sum.connect_seconds =
      add_modulo(sum.connect_seconds, static_cast<std::uint32_t>(part.connect_seconds));
  sum.bytes_received += part.bytes_received;
  sum.bytes_sent += part.bytes_sent;
  sum.bytes_created += part.bytes_created;
}

// The figures of one period, from the sum of its days, into `period`
// (its nodes' room kept from the period before); false where nothing
// counted in it.
bool figures_of_period(std::int32_t start_day, const DayFigures& sum, const NodeTable& table,
                       PeriodFigures& period) {
  period.start_day = start_day;
  period.nodes.clear();
  // A slot the table has not named holds the connect time of sessions
  // without a packet before any node was met: the hub's, as in the node
  // table, where such a slot is no node of the report.
  const std::size_t named = std::min(sum.nodes.size(), table.size());
  for (std::size_t slot = 0; slot < named; ++slot) {
    const PeriodNode& node = sum.nodes[slot];
    if (!node.holds_something()) continue;
    ReportFigures& f = period.nodes.emplace_back(line_figures(
        table[slot].name, node.bytes_received, node.bytes_sent, node.bytes_created, 0.0));
    f.slot = static_cast<int>(slot);
    f.times_on = node.times_on;
    f.connect_seconds = node.connect_seconds;
  }
  const PeriodHub& hub = sum.hub;
  if (period.nodes.empty() && hub.sessions == 0 && hub.connect_seconds == 0 &&
      hub.bytes_received == 0.0 && hub.bytes_sent == 0.0 && hub.bytes_created == 0.0) {
    return false;
  }
  period.hub = line_figures({}, hub.bytes_received, hub.bytes_sent, hub.bytes_created, 0.0);
  period.hub.times_on = static_cast<std::uint64_t>(hub.sessions);
  period.hub.connect_seconds = hub.connect_seconds;
  return true;
}

// The number of the first day of the month that `day` is in.
std::int32_t month_start(std::int32_t day) {
  const CalendarFields f = timestamp_to_calendar((day - 1) * 86400);
  return day - (f.day - 1);
}

}  // namespace

std::vector<PeriodFigures> period_figures(const ReportInput& in, PeriodUnit unit) {
  std::vector<PeriodFigures> periods;
  each_period(in, unit, [&](const PeriodFigures& period) { periods.push_back(period); });
  return periods;
}

void each_period(const ReportInput& in, PeriodUnit unit,
                 const std::function<void(const PeriodFigures&)>& take) {
  if (in.periods == nullptr) return;
  each_period(in, unit, 0, static_cast<std::int32_t>(in.periods->end()), take);
}

std::vector<std::int32_t> period_parts(const ReportInput& in, PeriodUnit unit,
                                       std::int32_t days_per_part) {
  const auto end = static_cast<std::int32_t>(in.periods == nullptr ? 0 : in.periods->end());
  std::vector<std::int32_t> bounds{0};
  // From the first day that holds figures: the days before it make no part.
  std::int32_t first = 1;
  while (first < end && in.periods->find(static_cast<std::size_t>(first)) == nullptr) ++first;
  if (unit == PeriodUnit::Month && first < end) first = month_start(first);
  for (std::int32_t day = first + days_per_part; day < end; day += days_per_part) {
    const std::int32_t bound = unit == PeriodUnit::Month ? month_start(day) : day;
    if (bound > bounds.back()) bounds.push_back(bound);
  }
  if (end > bounds.back()) bounds.push_back(end);
  return bounds;
}

void each_period(const ReportInput& in, PeriodUnit unit, std::int32_t from, std::int32_t to,
                 const std::function<void(const PeriodFigures&)>& take) {
  if (in.periods == nullptr || unit == PeriodUnit::None) return;
  const PeriodBook& book = *in.periods;
  PeriodFigures figures;
  std::int32_t start = 0;
  DayFigures sum;
  auto close = [&] {
    if (start == 0) return;
    if (figures_of_period(start, sum, in.table, figures)) take(figures);
    sum = DayFigures{};
  };
  const auto last = std::min(static_cast<std::size_t>(std::max(to, 0)), book.end());
  for (auto at = static_cast<std::size_t>(std::max(from, 0)); at < last; ++at) {
    const DayFigures* day = book.find(at);
    if (day == nullptr) continue;
    const auto number = static_cast<std::int32_t>(at);
    // A day's sum is the day: each of its figures added to zero.
    if (unit == PeriodUnit::Day) {
      if (figures_of_period(number, *day, in.table, figures)) take(figures);
      continue;
    }
    const std::int32_t period = month_start(number);
    if (period != start) {
      close();
      start = period;
    }
    PeriodHub& hub = sum.hub;
    hub.sessions += day->hub.sessions;
    hub.connect_seconds =
        add_modulo(hub.connect_seconds, static_cast<std::uint32_t>(day->hub.connect_seconds));
    hub.bytes_received += day->hub.bytes_received;
    hub.bytes_sent += day->hub.bytes_sent;
    hub.bytes_created += day->hub.bytes_created;
    for (std::size_t slot = 0; slot < day->nodes.size(); ++slot)
      add_period(sum.node(static_cast<int>(slot)), day->nodes[slot]);
  }
  close();
}

std::string iso_date_of_day(std::int32_t day) {
  const CalendarFields f = timestamp_to_calendar((day - 1) * 86400);
  return full_date_text(f.year, f.month, f.day);
}

std::string bound_date_text(Timestamp bound) {
  if (bound <= 0) return {};
  const CalendarFields f = timestamp_to_calendar(bound);
  return full_date_text(f.year, f.month, f.day);
}

}  // namespace tavrin
