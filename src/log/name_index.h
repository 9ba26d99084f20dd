// The node names a run has met in its logs, each with its place: the slot
// of the node table that holds it, or none when the include and exclude
// lists filter it out. A packet line's name is judged once in a run and
// found by a hash of its bytes from then on; neither the lists nor a slot's
// name change once the logs are being read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tavrin {

class NameIndex {
 public:
  static constexpr int k_filtered_out = -1;
  static constexpr int k_not_met = -2;
  // Places kept for the names of slots: every one is entered.
  static constexpr std::size_t k_slot_names = 256;

  // The place of the name of `length` bytes (at most 8) packed in `name`:
  // its slot, k_filtered_out, or k_not_met.
  int find(std::uint64_t name, std::size_t length) const {
    for (std::size_t i = position(name, length);; i = (i + 1) & (k_entries - 1)) {
      const Entry& entry = entries_[i];
      if (entry.name == name && entry.length == length) return entry.place;
      if (entry.length == k_free) return k_not_met;
    }
  }

  // Gives the name a place: a slot, or k_filtered_out. A name filtered out
  // is entered only while fewer than k_filtered_names are, so that the
  // index stays half full at most and a name is found or missed in a few
  // steps; one beyond is judged afresh each time it is met.
  void set(std::uint64_t name, std::size_t length, int place);

  // Forgets every name.
  void clear();

 private:
  static constexpr std::size_t k_entries = 1024;  // 2 to the 10th: the hash's top 10 bits
  static constexpr std::size_t k_filtered_names = k_entries / 2 - k_slot_names;
  static constexpr std::uint8_t k_free = 0xFF;  // the length of a free entry

  struct Entry {
    std::uint64_t name = 0;
    std::uint8_t length = k_free;
    std::int16_t place = k_not_met;
  };

  static std::size_t position(std::uint64_t name, std::size_t length) {
    return static_cast<std::size_t>(((name + length) * 0x9E3779B97F4A7C15ULL) >> 54);
  }

  std::array<Entry, k_entries> entries_{};
  std::size_t filtered_ = 0;  // entries of names filtered out
};

}  // namespace tavrin
