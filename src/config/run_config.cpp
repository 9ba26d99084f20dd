/*
 * Builds the delimited node lists and tests names against them to decide which nodes a run takes
 * in.
 */
#include "config/run_config.h"

#include "base/ascii.h"

namespace tavrin {

void node_list_reset(NodeList& list) { list.text.assign(1, k_list_delimiter); }

void node_list_append(NodeList& list, std::string_view value) {
  for (char c : value) list.text.push_back(to_upper(c));
  list.text.push_back(k_list_delimiter);
}

bool node_list_contains(const NodeList& list, std::string_view name) {
  std::string_view text = list.text;
  for (std::size_t at = text.find(k_list_delimiter); at != std::string_view::npos;
       at = text.find(k_list_delimiter, at + 1)) {
    // The delimiter test after the name rules out partial matches: "HARB" fails against "HARBOR"
    // because 'O' follows. The size test before it keeps that index inside the text.
    const std::size_t entry = at + 1;
    if (text.size() > entry + name.size() && text[entry + name.size()] == k_list_delimiter &&
        text.compare(entry, name.size(), name) == 0) {
      return true;
    }
  }
  return false;
}

bool node_selected(const RunConfig& config, std::string_view name) {
  // A name on both lists is left out.
  if (config.include_on && !node_list_contains(config.include_list, name)) return false;
  if (config.exclude_on && node_list_contains(config.exclude_list, name)) return false;
  return true;
}

}  // namespace tavrin
