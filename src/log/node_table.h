// What a run learns from its logs: one record per remote node, in the order
// the nodes were first met, and the hub-wide totals.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "log/name_index.h"
#include "log/published_names.h"

namespace tavrin {

inline constexpr std::size_t k_node_slots = 200;

// The name of an empty slot; no name taken from a log (letters and digits
// only) can equal it.
inline constexpr std::string_view k_empty_slot = "\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE";

// A record starts as an empty slot, so a table starts empty.
struct NodeRecord {
  std::string name{k_empty_slot};  // at most 8 characters, or k_empty_slot
  std::int32_t connect_seconds = 0;  // sum of signed session durations
  double bytes_received = 0.0;
  double bytes_sent = 0.0;
  double bytes_created = 0.0;
  std::uint64_t times_on = 0;  // accepted packet-received lines; never wraps

  bool empty() const { return name == k_empty_slot; }
};

// The 200 slots, all empty when the table is built. Named slots always form
// the run 0 .. size() - 1; a slot once named keeps its name. The table
// keeps the run's one index of names: the names of its slots, and the names
// of the logs that the include and exclude lists filter out.
class NodeTable {
 public:
  NodeRecord& operator[](std::size_t slot) { return slots_[slot]; }
  const NodeRecord& operator[](std::size_t slot) const { return slots_[slot]; }

  // The slot named `name`, or -1.
  int find(std::string_view name) const;
  // Names the first empty slot; the caller has checked there is one.
  int add(std::string_view name);
  // The named slots, 0 to 200: the report's node count.
  std::size_t size() const { return used_; }

  NameIndex& names() { return names_; }
  const NameIndex& names() const { return names_; }

  // The index of names as the threads that scan see it, and its copy
  // made anew for them where it has changed.
  const PublishedNames& published() const { return published_; }
  void publish_names() { published_.publish(names_, used_); }

  friend void reset_node_table(NodeTable& table);

 private:
  static_assert(k_node_slots <= NameIndex::k_slot_names);

  std::array<NodeRecord, k_node_slots> slots_{};
  // Every slot's name of at most 8 bytes; longer names, which no log holds,
  // are found by a look at every slot.
  NameIndex names_;
  PublishedNames published_;
  std::size_t used_ = 0;  // named slots
};

struct RunTotals {
  std::uint32_t sessions = 0;
  std::int32_t connect_seconds = 0;
  double bytes_received = 0.0;
  double bytes_sent = 0.0;
  double bytes_created = 0.0;
  double grand_total = 0.0;  // set by the driver after the last log
};

// Marks every slot empty; numbers and totals are left as they are.
void reset_node_table(NodeTable& table);

// The slot holding `name`, storing it in the first empty slot when it is new.
// A new name with every slot taken throws FatalError (TooManyNodes) with the
// given line number.
int find_or_add_node(NodeTable& table, std::string_view name, std::int64_t line_number);

}  // namespace tavrin
