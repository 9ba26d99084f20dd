#include "log/node_table.h"

#include <algorithm>
#include <cstring>

#include "base/fatal_error.h"

namespace tavrin {

std::uint64_t NodeTable::pack(std::string_view name) {
  std::uint64_t key = 0;
  if (name.size() >= 8) {
    std::memcpy(&key, name.data(), 8);
  } else {
    for (std::size_t i = 0; i < name.size(); ++i) {
      key |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    }
  }
  return key;
}

std::size_t NodeTable::position(std::uint64_t key, std::size_t length) {
  const std::uint64_t h = (key + length) * 0x9E3779B97F4A7C15ULL;
  return static_cast<std::size_t>(h >> 55) & (k_index_size - 1);
}

int NodeTable::find(std::string_view name) const {
  const std::uint64_t key = pack(name);
  for (std::size_t i = position(key, name.size());; i = (i + 1) & (k_index_size - 1)) {
    const IndexEntry& entry = index_[i];
    if (entry.slot < 0) return -1;
    if (entry.key == key && entry.length == std::min<std::size_t>(name.size(), 255) &&
        (name.size() <= 8 || slots_[static_cast<std::size_t>(entry.slot)].name == name)) {
      return entry.slot;
    }
  }
}

int NodeTable::add(std::string_view name) {
  const std::size_t slot = used_++;
  slots_[slot].name.assign(name);
  const std::uint64_t key = pack(name);
  std::size_t i = position(key, name.size());
  while (index_[i].slot >= 0) i = (i + 1) & (k_index_size - 1);
  index_[i] = IndexEntry{key, static_cast<std::uint8_t>(std::min<std::size_t>(name.size(), 255)),
                         static_cast<std::int16_t>(slot)};
  return static_cast<int>(slot);
}

void NodeTable::clear_names() {
  for (NodeRecord& record : slots_) record.name = k_empty_slot;
  index_.fill(IndexEntry{});
  used_ = 0;
}

void reset_node_table(NodeTable& table) { table.clear_names(); }

int find_or_add_node(NodeTable& table, RunTotals& totals, std::string_view name,
                     std::int64_t line_number) {
  if (const int slot = table.find(name); slot >= 0) return slot;
  if (table.size() >= k_node_slots) {
    throw FatalError(ErrorCode::TooManyNodes, line_number, too_many_nodes(name));
  }
  ++totals.node_count;
  return table.add(name);
}

}  // namespace tavrin
