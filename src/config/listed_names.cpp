/*
 * Records listed names, each starting out unmet, so the count grows with every entry, duplicates
 * included.
 */
#include "config/listed_names.h"

#include "base/byte_words.h"

namespace tavrin {

void ListedNames::forget() {
  names_.clear();
  unmet_ = 0;
}

void ListedNames::add(std::string_view path, std::int64_t line, bool include,
                      std::string_view name) {
  Name listed;
  listed.length = name.size();
  // A longer name keeps `bytes` at 0; its length tells it apart.
  if (name.size() <= 8) listed.bytes = packed_text(name);
  listed.include = include;
  listed.text = name;
  listed.path = path;
  listed.line = line;
  names_.push_back(std::move(listed));
  ++unmet_;
}

}  // namespace tavrin
