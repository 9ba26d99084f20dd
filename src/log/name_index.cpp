#include "log/name_index.h"

namespace tavrin {

void NameIndex::set(std::uint64_t name, std::size_t length, int place) {
  std::size_t i = position(name, length);
  while (entries_[i].length != k_free &&
         !(entries_[i].name == name && entries_[i].length == length)) {
    i = (i + 1) & (k_entries - 1);
  }
  Entry& entry = entries_[i];
  if (entry.length == k_free) {
    if (place == k_filtered_out) {
      if (filtered_ >= k_filtered_names) return;
      ++filtered_;
    }
  } else if (entry.place == k_filtered_out && place != k_filtered_out) {
    --filtered_;
  }
  entry = Entry{name, static_cast<std::uint8_t>(length), static_cast<std::int16_t>(place)};
}

void NameIndex::clear() {
  entries_.fill(Entry{});
  filtered_ = 0;
}

}  // namespace tavrin
