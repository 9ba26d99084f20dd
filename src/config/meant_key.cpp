#include "config/meant_key.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/ascii.h"
#include "config/config_reader.h"
#include "line_kinds/line_classifier.h"

namespace tavrin {

namespace {

// The letters and transpositions that `word`, its letters folded to lower
// case, is off `key`: letters changed, dropped or added, and neighbours
// swapped, each counting one. Counts above 2 are given as 3.
int letters_off(std::string_view word, std::string_view key) {
  const std::size_t n = word.size();
  const std::size_t m = key.size();
  if (n > m + 2 || m > n + 2) return 3;
  // Rows of the distance table; the keys are short.
  constexpr std::size_t k_row = 16;
  if (m + 1 > k_row) return 3;
  std::array<int, k_row> before_last{};
  std::array<int, k_row> last{};
  std::array<int, k_row> row{};
  for (std::size_t j = 0; j <= m; ++j) last[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= n; ++i) {
    row[0] = static_cast<int>(i);
    const char c = to_lower(word[i - 1]);
    for (std::size_t j = 1; j <= m; ++j) {
      int best = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (c == key[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && c == key[j - 2] && to_lower(word[i - 2]) == key[j - 1]) {
        best = std::min(best, before_last[j - 2] + 1);
      }
      row[j] = best;
    }
    before_last = last;
    last = row;
  }
  return std::min(last[m], 3);
}

}  // namespace

std::optional<MeantKey> key_meant_by(std::string_view line) {
  constexpr std::string_view k_mark = "\xEF\xBB\xBF";  // UTF-8's byte-order mark
  const bool after_mark = line.starts_with(k_mark);
  if (after_mark) line.remove_prefix(k_mark.size());

  auto letters = [&](std::size_t& i) {
    const std::size_t start = i;
    while (i < line.size() && (is_upper(line[i]) || is_lower(line[i]))) ++i;
    return line.substr(start, i - start);
  };
  auto blanks = [&](std::size_t& i) {
    const std::size_t start = i;
    while (i < line.size() && is_blank(line[i])) ++i;
    return i - start;
  };
  std::size_t i = 0;
  const bool leading_blanks = blanks(i) != 0;
  std::string word(letters(i));
  if (word.empty()) return std::nullopt;
  bool gap = blanks(i) != 0;
  // A key word written as two words: "end date=".
  bool split = false;
  if (gap && i < line.size() && line[i] != '=' && line[i] != ':') {
    std::size_t j = i;
    const std::string_view second = letters(j);
    std::size_t k = j;
    const bool gap_after = blanks(k) != 0;
    if (!second.empty() && k < line.size() && (line[k] == '=' || line[k] == ':')) {
      word += second;
      gap = gap_after;
      i = k;
      split = true;
    }
  }

  // Whether what follows `from` is one word that ends the line, as a
  // value is; a sentence or nothing is a comment's.
  auto one_word_from = [&](std::size_t from) {
    std::string_view rest = without_line_end(line.substr(std::min(from, line.size())));
    while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
    return !rest.empty() && std::none_of(rest.begin(), rest.end(), is_blank);
  };
  // What stands for the '=': the '=' itself, or a ':' or blanks before a
  // single word that ends the line ("exclude:HARBOR", "exclude HARBOR").
  enum class Separator { Equals, Colon, Blank };
  Separator separator;
  if (i < line.size() && line[i] == '=') {
    separator = Separator::Equals;
  } else if (i < line.size() && line[i] == ':' && one_word_from(i + 1)) {
    separator = Separator::Colon;
  } else if (gap && !split && i < line.size() && one_word_from(i)) {
    separator = Separator::Blank;
  } else {
    return std::nullopt;
  }

  const bool dressed =
      after_mark || leading_blanks || gap || split || separator != Separator::Equals;
  // A word off a key by two needs an '=' or a ':' after it; by one, a
  // blank will do too; the key word itself counts only when something
  // about the line is not a key's: without, the line is the key itself.
  const int allowed = split ? 1 : separator == Separator::Blank ? 1 : 2;
  std::optional<MeantKey> best;
  int best_off = allowed + 1;
  for (const ConfigKey& key : k_config_keys) {
    const std::string_view key_word = key.word();
    int off = letters_off(word, key_word);
    if (off == 0 && !dressed) return std::nullopt;
    // The front of a key word, as in "Begin = 3/2/92", with an '=' or a ':'.
    if (off > 1 && separator != Separator::Blank && word.size() >= 3 &&
        letters_off(word, key_word.substr(0, word.size())) == 0) {
      off = 1;
    }
    if (off < best_off) {
      best_off = off;
      const std::size_t written_end =
          separator == Separator::Blank ? without_line_end(line).size() : i + 1;
      best = MeantKey{key.text, line.substr(0, written_end), after_mark};
    }
  }
  return best;
}

}  // namespace tavrin
