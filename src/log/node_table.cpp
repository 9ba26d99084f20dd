/*
 * Maps node names to slots, through the index for names of up to 8 bytes and by a scan of the
 * named slots for longer ones.
 */
#include "log/node_table.h"

#include "base/byte_words.h"
#include "base/fatal_error.h"
#include "log/log_messages.h"

namespace tavrin {

namespace {

constexpr std::size_t k_packed_length = 8;  // the longest name a word holds

}  // namespace

int NodeTable::find(std::string_view name) const {
  if (name.size() <= k_packed_length) {
    const int place = names_.find(packed_text(name), name.size());
    // A filtered-out name gives -1 too, and find_or_add_node() would then add it.
    return place >= 0 ? place : -1;
  }
  for (std::size_t slot = 0; slot < used_; ++slot) {
    if (slots_[slot].name == name) return static_cast<int>(slot);
  }
  return -1;
}

int NodeTable::add(std::string_view name) {
  const std::size_t slot = used_++;
  slots_[slot].name.assign(name);
  if (name.size() <= k_packed_length)
    names_.set(packed_text(name), name.size(), static_cast<int>(slot));
  return static_cast<int>(slot);
}

void reset_node_table(NodeTable& table) {
  for (NodeRecord& record : table.slots_) record.name = k_empty_slot;
  table.names_.clear();
  table.used_ = 0;
}

int find_or_add_node(NodeTable& table, std::string_view name, std::int64_t line_number) {
  if (const int slot = table.find(name); slot >= 0) return slot;
  // Checked after the lookup: with all 200 slots taken, a known name still gets its slot and a new
  // one throws.
  if (table.size() >= k_node_slots) {
    throw FatalError(ErrorCode::TooManyNodes, line_number, too_many_nodes(name));
  }
  return table.add(name);
}

}  // namespace tavrin
