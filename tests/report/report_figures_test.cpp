#include "report/report_figures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "report/small_run.h"

namespace tavrin {
namespace {

TEST(ApportionCents, LargestRemainderAddsUpToTheAmount) {
  struct Case {
    const char* what;
    std::vector<double> parts;
    std::int64_t cents;
    std::vector<std::int64_t> shared;
  };
  const Case cases[] = {
      {"three equal nodes: the cent left over goes to the first",
       {1, 1, 1},
       10000,
       {3334, 3333, 3333}},
      {"two cents left over: the first two of equal fractions",
       {1, 1, 1},
       10001,
       {3334, 3334, 3333}},
      {"the largest fraction first, wherever it is listed", {1, 2}, 100, {33, 67}},
      {"exact shares need no cent moved", {1, 3}, 400, {100, 300}},
      {"a node without bytes gets no cent", {0, 5, 5}, 101, {0, 51, 50}},
      {"one node holds it all", {950}, 25000, {25000}},
      {"a negative amount: its magnitude shared, with the sign",
       {1, 1, 1},
       -10000,
       {-3334, -3333, -3333}},
      {"no bytes at all: nothing to share by", {0, 0}, 500, {0, 0}},
      {"no node", {}, 500, {}},
      {"fractions of bytes", {0.5, 0.25, 0.25}, 1, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    const double grand_total = std::accumulate(c.parts.begin(), c.parts.end(), 0.0);
    EXPECT_EQ(apportion_cents(c.parts, grand_total, c.cents), c.shared) << c.what;
  }
}

// Shares whose exact cents each sit just below a whole cent, over many
// nodes: rounded one by one they would not add up.
TEST(ApportionCents, ManyNodesStillAddUpExactly) {
  std::vector<double> parts;
  for (int i = 1; i <= 200; ++i) parts.push_back(1000.0 + i * 7.3);
  const double grand_total = std::accumulate(parts.begin(), parts.end(), 0.0);
  for (const std::int64_t cents : {std::int64_t{1}, std::int64_t{9999999}, std::int64_t{199}}) {
    const std::vector<std::int64_t> shared = apportion_cents(parts, grand_total, cents);
    EXPECT_EQ(std::accumulate(shared.begin(), shared.end(), std::int64_t{0}), cents);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const double exact = parts[i] / grand_total * static_cast<double>(cents);
      EXPECT_LT(std::abs(static_cast<double>(shared[i]) - exact), 1.0) << i;
    }
  }
}

TEST(ReportFigures, CentsOfTheHubAndTheNodes) {
  struct Case {
    const char* what;
    bool dollars_on;
    double dollars;
    std::optional<std::int64_t> hub;
    std::optional<std::int64_t> alpha, beta;
  };
  const Case cases[] = {
      {"the amount", true, 250.0, 25000, 17105, 7895},
      {"an amount with a part of a cent, rounded to the cent", true, 1.234567, 123, 84, 39},
      {"half a cent rounds away from zero", true, 0.125, 13, 9, 4},
      {"no dollars= line: no cents", false, 250.0, std::nullopt, std::nullopt, std::nullopt},
      {"an amount beyond counting in cents", true, -1e300, std::nullopt, std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SmallRun run = SmallRun::two_nodes();
    run.config.dollars_on = c.dollars_on;
    run.config.dollars = c.dollars;
    const RunFigures figures = report_figures(run.input());
    EXPECT_EQ(figures.hub.cents, c.hub) << c.what;
    EXPECT_EQ(figures.nodes[0].cents, c.alpha) << c.what;
    EXPECT_EQ(figures.nodes[1].cents, c.beta) << c.what;
  }
}

TEST(ReportFigures, DatesWithTheFullYear) {
  EXPECT_EQ(full_date_text(127, 1, 4), "2027-01-04");
  EXPECT_EQ(full_date_text(92, 12, 31), "1992-12-31");
  EXPECT_EQ(bound_date_text(timestamp_at(92, 3, 1, 0, 0, 0)), "1992-03-01");
  EXPECT_EQ(bound_date_text(0), "");
}

// The periods made part by part are every period once, in order, whatever
// the parts' size: a month is never cut in two, gaps and a year's end
// included.
TEST(PeriodParts, EveryPeriodOnceInTheirOrder) {
  SmallRun run;
  PeriodBook book;
  const std::int32_t first = day_number(92, 11, 20);
  for (int n = 0; n < 3; ++n) run.add("N" + std::to_string(n));
  for (std::int32_t offset = 0; offset < 120; ++offset) {
    if (offset >= 30 && offset < 70) continue;  // some forty days without a line
    DayFigures& day = book.day(first + offset);
    day.node(offset % 3).bytes_received = 1000.0 + offset;
    day.hub.bytes_received = 1000.0 + offset;
  }
  ReportInput in = run.input();
  in.periods = &book;
  auto describe = [](const PeriodFigures& p) {
    return iso_date_of_day(p.start_day) + " " + std::to_string(p.hub.bytes_received) + "\n";
  };
  for (const PeriodUnit unit : {PeriodUnit::Day, PeriodUnit::Month}) {
    std::string whole;
    each_period(in, unit, [&](const PeriodFigures& p) { whole += describe(p); });
    for (const std::int32_t days : {1, 4, 17, 31, 400}) {
      const std::vector<std::int32_t> bounds = period_parts(in, unit, days);
      std::string in_parts;
      for (std::size_t part = 0; part + 1 < bounds.size(); ++part) {
        each_period(in, unit, bounds[part], bounds[part + 1],
                    [&](const PeriodFigures& p) { in_parts += describe(p); });
      }
      EXPECT_EQ(in_parts, whole) << (unit == PeriodUnit::Day ? "days" : "months") << ", " << days;
      if (days < 31) {
        EXPECT_GT(bounds.size(), 3u) << days;
      }
    }
  }
  in.periods = nullptr;
  EXPECT_EQ(period_parts(in, PeriodUnit::Day, 4), std::vector<std::int32_t>{0});
}

// The connect time of a session without a packet, before any node was
// met, goes to the first slot, which no node may ever take: the period
// has the hub's figures and no node of its own. Read as a node, the
// slot's name was looked for past the table's names.
TEST(PeriodParts, ASlotWithoutANameIsNoNodeOfThePeriod) {
  for (const bool named : {false, true}) {
    SmallRun run;
    if (named) run.add("N0");
    PeriodBook book;
    DayFigures& day = book.day(day_number(92, 1, 6));
    day.node(0).connect_seconds = 1320;
    day.hub.connect_seconds = 1320;
    day.hub.sessions = 1;
    ReportInput in = run.input();
    in.periods = &book;
    std::size_t periods = 0;
    each_period(in, PeriodUnit::Day, [&](const PeriodFigures& p) {
      ++periods;
      EXPECT_EQ(p.hub.connect_seconds, 1320);
      ASSERT_EQ(p.nodes.size(), named ? 1u : 0u);
      if (named) {
        EXPECT_EQ(p.nodes[0].name, "N0");
      }
    });
    EXPECT_EQ(periods, 1u) << (named ? "named" : "no node");
  }
}

}  // namespace
}  // namespace tavrin
