// The settings of one run: the date range, the include and exclude lists and
// the dollar amount to apportion. With the defaults the run is unrestricted.
#pragma once

#include <string>
#include <string_view>

#include "calendar/timestamp.h"

namespace tavrin {

// Node names between 0xFE bytes: the empty list is the single byte 0xFE, and
// every entry (0 to 8 bytes, letters a to z stored upper-cased) is followed
// by one 0xFE. Entries keep their order; there is no limit to their number.
struct NodeList {
  std::string text;  // empty until the first configuration reading
};

inline constexpr char k_list_delimiter = '\xFE';

void node_list_reset(NodeList& list);
void node_list_append(NodeList& list, std::string_view value);
// True when 0xFE, the name and 0xFE stand together in the list; the name is
// compared exactly, so a name with a lower-case letter never matches.
bool node_list_contains(const NodeList& list, std::string_view name);

struct RunConfig {
  Timestamp begin = 0;  // 0 or less: no lower bound
  Timestamp end = 0;  // 0 or less: no upper bound
  bool include_on = false;
  NodeList include_list;
  bool exclude_on = false;
  NodeList exclude_list;
  bool dollars_on = false;
  double dollars = 0.0;
};

bool node_selected(const RunConfig& config, std::string_view name);
// Both bounds are inclusive. Inline: the accounting and the batch
// summaries ask at every session start, nearly always of a run without a
// range.
inline bool in_date_range(const RunConfig& config, Timestamp t) {
  return (config.begin <= 0 || t >= config.begin) && (config.end <= 0 || t <= config.end);
}
// Whether either bound is set: where neither is, every time is in range.
inline bool has_date_range(const RunConfig& config) { return config.begin > 0 || config.end > 0; }

}  // namespace tavrin
