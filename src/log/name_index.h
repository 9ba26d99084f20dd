// The node names a run has met in its logs, each with its place: the slot
// of the node table that holds it, or none when the include and exclude
// lists filter it out. A packet line's name is judged once in a run and
// found by a hash of its bytes from then on; neither the lists nor a slot's
// name change once the logs are being read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "log/packed_name_map.h"

namespace tavrin {

class NameIndex {
  using Map = PackedNameMap<10>;

 public:
  static constexpr int k_filtered_out = -1;
  static constexpr int k_not_met = Map::k_absent;
  // Places kept for the names of slots: every one is entered.
  static constexpr std::size_t k_slot_names = 256;

  // The place of the name of `length` bytes (at most 8) packed in `name`:
  // its slot, k_filtered_out, or k_not_met.
  int find(std::uint64_t name, std::size_t length) const { return map_.find(name, length); }

  // Gives the name a place: a slot, or k_filtered_out. A name filtered out
  // is entered only while fewer than k_filtered_names are, so that the
  // index stays half full at most; one beyond is judged afresh each time
  // it is met.
  void set(std::uint64_t name, std::size_t length, int place);

  // Forgets every name.
  void clear();

  // Counts the changes: two states of one index, or of it and a copy of
  // it, with the same version are the same.
  std::uint64_t version() const { return version_; }

 private:
  static constexpr std::size_t k_filtered_names = Map::k_entries / 2 - k_slot_names;

  Map map_;
  std::size_t filtered_ = 0;  // entries of names filtered out
  std::uint64_t version_ = 0;
};

}  // namespace tavrin
