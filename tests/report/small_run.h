// A report's input built in memory, for the renderers' tests: by default
// the two-node run below, which every form is shown with.
#pragma once

#include <string>
#include <string_view>

#include "calendar/timestamp.h"
#include "report/activity_report.h"

namespace tavrin {

struct SmallRun {
  RunConfig config;
  NodeTable table;
  RunTotals totals;
  bool config_read = false;
  std::string config_path;
  LocalTime now{14, 5, 4, 2, 92};

  SmallRun() { reset_node_table(table); }

  NodeRecord& add(std::string_view name) {
    return table[static_cast<std::size_t>(find_or_add_node(table, name, 0))];
  }

  ReportInput input() const {
    return ReportInput{config, table, totals, config_read, config_path, now};
  }

  // ALPHA: 12 times on, 1:02:05, 600 received, 40 sent, 10 created;
  // BETA42: 3 times on, 59 s, 300 received. $250 from 03/01/92, read from
  // TAVRIN.CFG.
  static SmallRun two_nodes() {
    SmallRun r;
    r.config.begin = timestamp_at(92, 3, 1, 0, 0, 0);
    r.config.dollars_on = true;
    r.config.dollars = 250.0;
    r.config_read = true;
    r.config_path = "TAVRIN.CFG";
    r.totals.sessions = 15;
    r.totals.connect_seconds = 3784;
    NodeRecord& alpha = r.add("ALPHA");
    alpha.times_on = 12;
    alpha.connect_seconds = 3725;
    alpha.bytes_received = 600;
    alpha.bytes_sent = 40;
    alpha.bytes_created = 10;
    NodeRecord& beta = r.add("BETA42");
    beta.times_on = 3;
    beta.connect_seconds = 59;
    beta.bytes_received = 300;
    r.totals.bytes_received = 900;
    r.totals.bytes_sent = 40;
    r.totals.bytes_created = 10;
    r.totals.grand_total = 950;
    return r;
  }
};

}  // namespace tavrin
