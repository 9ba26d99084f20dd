// The names of the include and exclude lines, to find out which no log of
// the run holds: a name the operator listed that matches no node is most
// likely written wrong (config_warnings.h words the warning).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

class ListedNames {
 public:
  struct Name {
    std::uint64_t bytes = 0;  // the name packed (packed_text)
    std::size_t length = 0;  // more than 8: a name no log can hold
    bool include = false;  // from an include line, else an exclude line
    bool met = false;
    std::string text;
    std::string path;
    std::int64_t line = 0;
  };

  // A configuration reading forgets the names of readings before.
  void forget();
  // The name of an include (`include`) or exclude line at `line` of `path`.
  void add(std::string_view path, std::int64_t line, bool include, std::string_view name);
  // A node name met in a log: `bytes` packed, of `length` bytes.
  void met(std::uint64_t bytes, std::size_t length) {
    for (Name& listed : names_) {
      if (!listed.met && listed.bytes == bytes && listed.length == length) {
        listed.met = true;
        --unmet_;
      }
    }
  }

  // Whether some listed name has not been met in a log yet.
  bool unmet() const { return unmet_ != 0; }
  std::size_t unmet_count() const { return unmet_; }
  const std::vector<Name>& names() const { return names_; }

 private:
  std::vector<Name> names_;
  std::size_t unmet_ = 0;
};

}  // namespace tavrin
