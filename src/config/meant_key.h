// What a configuration line that is no key line was meant as, for the
// warning that names the key it looks like.
#pragma once

#include <optional>
#include <string_view>

namespace tavrin {

// A line that is not a key line but was almost surely meant as one: a key
// word (in any letter case) after a byte-order mark or blanks, with blanks
// before its '=', with a ':' or a blank for the '=' and one word after it
// ("exclude:HARBOR", "exclude HARBOR"), or written as two words ("end
// date="); or a word one letter off a key word
// (a letter wrong, missing or added, or two neighbours swapped) or, with
// an '=' or ':', two letters off or the front of a key word ("Begin =").
// A line that does not start with such a word and such a separator is an
// ordinary comment.
struct MeantKey {
  std::string_view key;  // the key it looks like, "exclude=" say
  std::string_view written;  // the line, after a mark, up to and including its separator
  bool after_mark = false;  // the line starts with UTF-8's byte-order mark
};
std::optional<MeantKey> key_meant_by(std::string_view line);

}  // namespace tavrin
