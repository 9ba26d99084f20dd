// What the tests of the periods read of a PeriodBook: every day's figures
// as text, and whether the days add up to the totals.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

#include "log/node_table.h"
#include "log/period_book.h"

namespace tavrin {

// Every day that holds figures: the hub's, then each node's by slot.
inline std::string describe_periods(const PeriodBook& book) {
  std::string text;
  char line[200];
  for (std::size_t at = 0; at < book.end(); ++at) {
    const DayFigures* day = book.find(at);
    if (day == nullptr) continue;
    const PeriodHub& h = day->hub;
    // A day made for a line that added nothing holds no figures.
    const bool figures = std::any_of(day->nodes.begin(), day->nodes.end(),
                                     [](const PeriodNode& n) { return n.holds_something(); });
    if (!figures && h.sessions == 0 && h.connect_seconds == 0 && h.bytes_received == 0.0 &&
        h.bytes_sent == 0.0 && h.bytes_created == 0.0) {
      continue;
    }
    std::snprintf(line, sizeof line, "day %zu: sessions %lld connect %d %a %a %a\n", at,
                  static_cast<long long>(h.sessions), h.connect_seconds, h.bytes_received,
                  h.bytes_sent, h.bytes_created);
    text += line;
    for (std::size_t slot = 0; slot < day->nodes.size(); ++slot) {
      const PeriodNode& n = day->nodes[slot];
      if (!n.holds_something()) continue;
      std::snprintf(line, sizeof line, "  slot %zu: %llu %d %a %a %a\n", slot,
                    static_cast<unsigned long long>(n.times_on), n.connect_seconds,
                    n.bytes_received, n.bytes_sent, n.bytes_created);
      text += line;
    }
  }
  return text;
}

// The figures of the days added up in day order, against the totals and
// the table: empty where every sum equals its total exactly, else what
// differs.
inline std::string periods_against_totals(const PeriodBook& book, const NodeTable& table,
                                          const RunTotals& totals) {
  DayFigures sum;
  for (std::size_t at = 0; at < book.end(); ++at) {
    const DayFigures* day = book.find(at);
    if (day == nullptr) continue;
    sum.hub.sessions += day->hub.sessions;
    sum.hub.connect_seconds = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(sum.hub.connect_seconds) + day->hub.connect_seconds);
    sum.hub.bytes_received += day->hub.bytes_received;
    sum.hub.bytes_sent += day->hub.bytes_sent;
    sum.hub.bytes_created += day->hub.bytes_created;
    for (std::size_t slot = 0; slot < day->nodes.size(); ++slot) {
      PeriodNode& n = sum.node(static_cast<int>(slot));
      const PeriodNode& d = day->nodes[slot];
      n.times_on += d.times_on;
      n.connect_seconds = static_cast<std::int32_t>(static_cast<std::uint32_t>(n.connect_seconds) +
                                                    d.connect_seconds);
      n.bytes_received += d.bytes_received;
      n.bytes_sent += d.bytes_sent;
      n.bytes_created += d.bytes_created;
    }
  }
  std::string differs;
  char line[200];
  const PeriodHub& h = sum.hub;
  if (h.sessions != totals.sessions || h.connect_seconds != totals.connect_seconds ||
      h.bytes_received != totals.bytes_received || h.bytes_sent != totals.bytes_sent ||
      h.bytes_created != totals.bytes_created) {
    std::snprintf(line, sizeof line, "hub: %lld %d %a %a %a\n", static_cast<long long>(h.sessions),
                  h.connect_seconds, h.bytes_received, h.bytes_sent, h.bytes_created);
    differs += line;
  }
  for (std::size_t slot = 0; slot < k_node_slots; ++slot) {
    const PeriodNode n = slot < sum.nodes.size() ? sum.nodes[slot] : PeriodNode{};
    const NodeRecord& r = table[slot];
    if (n.times_on != r.times_on || n.connect_seconds != r.connect_seconds ||
        n.bytes_received != r.bytes_received || n.bytes_sent != r.bytes_sent ||
        n.bytes_created != r.bytes_created) {
      std::snprintf(line, sizeof line, "slot %zu: %llu %d %a %a %a\n", slot,
                    static_cast<unsigned long long>(n.times_on), n.connect_seconds,
                    n.bytes_received, n.bytes_sent, n.bytes_created);
      differs += line;
    }
  }
  return differs;
}

}  // namespace tavrin
