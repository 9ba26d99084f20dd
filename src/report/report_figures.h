// The figures of the report as numbers, before any rounding or layout: the
// one model every form prints from, the text report rounding and laying
// them out, the csv, json and html forms carrying them raw.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/activity_report.h"

namespace tavrin {

// `part` / `grand_total` * `scale`, the division first; 0 when the grand
// total is 0, so that an empty run shows no division by zero.
double share(double part, double grand_total, double scale);

// One line of figures: a node, or the hub's totals. The shares are of the
// hub's grand total of bytes.
struct ReportFigures {
  std::string_view name;  // the node's name; empty for the hub
  int slot = -1;  // the node's slot in the table; -1 for the hub
  std::uint64_t times_on = 0;  // the hub: its sessions
  std::int32_t connect_seconds = 0;  // signed sum of session durations
  double bytes_received = 0.0;
  double bytes_sent = 0.0;  // sent, created bytes apart
  double bytes_created = 0.0;
  double bytes_sent_total = 0.0;  // sent + created: the report's "Bytes Sent"
  double bytes_total = 0.0;  // (received + sent) + created
  double percent_received = 0.0;
  double percent_sent = 0.0;  // of bytes_sent_total
  double percent_total = 0.0;
  double dollars = 0.0;  // the node's share of the amount; the hub: the amount
  // The amount in whole cents: the hub's is the amount rounded to the
  // cent, and the nodes' add up to it exactly (apportion_cents). Not set
  // without an amount, or with one too large to count in cents.
  std::optional<std::int64_t> cents;
};

struct RunFigures {
  ReportFigures hub;
  std::int16_t node_count = 0;
  std::vector<ReportFigures> nodes;  // in report order
};

RunFigures report_figures(const ReportInput& input);

// `cents` shared out in whole cents by `parts` of `grand_total`, so that
// the parts' cents add up to `cents` exactly: each part gets the whole
// cents of its exact share, and the cents left over go one each to the
// parts with the largest fractions, the first listed of equal fractions
// first (the largest remainder). A negative amount is shared as its
// magnitude, with the sign. All zeros when the grand total is 0: there is
// nothing to share by.
std::vector<std::int64_t> apportion_cents(const std::vector<double>& parts, double grand_total,
                                          std::int64_t cents);

// A date with its full year, YYYY-MM-DD, for the forms that are not the
// text report: `year` counted from 1900, as the calendar's fields are.
std::string full_date_text(int year, int month, int day);

// One period's figures: its additive ones only (no shares, no dollars,
// which stay with the whole range); the hub's sessions in times_on.
struct PeriodFigures {
  std::int32_t start_day = 0;  // its first day's number (day_number)
  ReportFigures hub;
  std::vector<ReportFigures> nodes;  // those with something counted, in report order
};

// The periods of `unit` (days, or months made of their days, each added in
// the order of its days) that hold something counted, in time order, each
// handed to `take` as it is made.
void each_period(const ReportInput& input, PeriodUnit unit,
                 const std::function<void(const PeriodFigures&)>& take);
// The same for the periods that start from day number `from` and before
// `to`, two bounds of period_parts().
void each_period(const ReportInput& input, PeriodUnit unit, std::int32_t from, std::int32_t to,
                 const std::function<void(const PeriodFigures&)>& take);
// The days of a part of the periods, made apart: parts of 4 days, with 4
// held per thread (text_parts.cpp), printed the json periods of the
// benchmark's log, a hundred kilobytes a part, in 10 to 12 ms; parts of 2
// to 16, with 2 to 8 held, in 9.5 to 25 (bench/README.md, "Traffic over
// time").
inline constexpr std::int32_t k_days_per_part = 4;
// The bounds that cut the periods of `unit` into parts of about
// `days_per_part` days, for making them apart: day numbers in order, the
// first 0, the last past every day, each other the start of a period.
// The periods of the parts one after the other are every period, in order.
std::vector<std::int32_t> period_parts(const ReportInput& input, PeriodUnit unit,
                                       std::int32_t days_per_part = k_days_per_part);
// The same, all at once.
std::vector<PeriodFigures> period_figures(const ReportInput& input, PeriodUnit unit);

// A day's number as an ISO 8601 date, "1992-03-02".
std::string iso_date_of_day(std::int32_t day);

// A configured bound as such a date; empty when the bound is not set (0
// or less).
std::string bound_date_text(Timestamp bound);

}  // namespace tavrin
