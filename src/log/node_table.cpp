#include "log/node_table.h"

#include "driver/fatal_error.h"

namespace tavrin {

std::size_t NodeTable::hash(std::string_view name) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

int NodeTable::find(std::string_view name) const {
  for (std::size_t i = hash(name) & (k_index_size - 1);; i = (i + 1) & (k_index_size - 1)) {
    const int entry = index_[i];
    if (entry == 0) return -1;
    if (slots_[static_cast<std::size_t>(entry - 1)].name == name) return entry - 1;
  }
}

int NodeTable::add(std::string_view name) {
  const std::size_t slot = used_++;
  slots_[slot].name.assign(name);
  std::size_t i = hash(name) & (k_index_size - 1);
  while (index_[i] != 0) i = (i + 1) & (k_index_size - 1);
  index_[i] = static_cast<std::int16_t>(slot + 1);
  return static_cast<int>(slot);
}

void NodeTable::clear_names() {
  for (NodeRecord& record : slots_) record.name = k_empty_slot;
  index_.fill(0);
  used_ = 0;
}

void reset_node_table(NodeTable& table) { table.clear_names(); }

int find_or_add_node(NodeTable& table, RunTotals& totals, std::string_view name,
                     std::int64_t line_number) {
  if (const int slot = table.find(name); slot >= 0) return slot;
  if (table.size() >= k_node_slots) {
    throw FatalError(ErrorCode::TooManyNodes, line_number);
  }
  ++totals.node_count;
  return table.add(name);
}

}  // namespace tavrin
