/*
 * Changes the index, keeping the count of filtered-out names in step with its entries.
 */
#include "log/name_index.h"

namespace tavrin {

void NameIndex::set(std::uint64_t name, std::size_t length, int place) {
  Map::Entry& entry = map_.entry(name, length);
  if (entry.length == Map::k_free) {
    if (place == k_filtered_out) {
      if (filtered_ >= k_filtered_names) return;
      ++filtered_;
    }
  } else if (entry.value == k_filtered_out && place != k_filtered_out) {
    --filtered_;
  }
  entry = Map::Entry{name, static_cast<std::uint8_t>(length), static_cast<std::int16_t>(place)};
  ++version_;
}

void NameIndex::clear() {
  map_.clear();
  filtered_ = 0;
  // Counts on rather than restarting, so a copy from before the clear keeps a different version.
  ++version_;
}

}  // namespace tavrin
