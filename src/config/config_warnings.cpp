/*
 * Builds the text of each configuration warning and hands it to Diagnostics as a callable,
 * together with the warning's kind and line. Text taken from the configuration passes through
 * printable() before it goes into a message, while keys go in as given. Three of the functions
 * report on a single line; the last gathers every unmet listed name into one warning.
 */
#include "config/config_warnings.h"

#include <charconv>
#include <string>

#include "base/fatal_error.h"

namespace tavrin {

namespace {

std::string amount_text(double value) {
  char digits[64];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
  // Fixed notation writes every digit before the point, so a huge amount such as 1e300 overruns
  // the 64 bytes and gets words instead; 1234.5 gives "1234.50".
  if (result.ec != std::errc()) return "a number too long to show";
  return std::string(digits, result.ptr);
}

}  // namespace

void note_almost_a_key(Diagnostics& diagnostics, std::int64_t line, std::string_view written,
                       std::string_view key, bool after_mark) {
  diagnostics.note(WarningKind::AlmostAKey, line, [&] {
    if (after_mark) {
      return "a byte-order mark stands before \"" + printable(written) +
             "\" (the file was saved as UTF-8 with a mark), so the line is read as a comment; "
             "save the file without the mark";
    }
    return "\"" + printable(written) + "\" is not the key \"" + std::string(key) +
           "\", so the line is read as a comment";
  });
}

void note_value_cut(Diagnostics& diagnostics, std::int64_t line, std::string_view key,
                    std::string_view written, std::string_view read, std::string_view dropped) {
  diagnostics.note(WarningKind::ValueCut, line, [&] {
    return std::string(key) + " value \"" + printable(written) +
           "\" is longer than the 8 characters after the '=' that are read: read as \"" +
           printable(read) + "\", \"" + printable(dropped) + "\" dropped";
  });
}

void note_dollars_not_plain(Diagnostics& diagnostics, std::int64_t line, std::string_view value,
                            double read_as) {
  diagnostics.note(WarningKind::DollarsNotPlain, line, [&] {
    return "dollars value \"" + printable(value) +
           "\" is not a plain amount (digits and at most one point); read as " +
           amount_text(read_as);
  });
}

void note_listed_names_unmet(Diagnostics& diagnostics, const ListedNames& listed_names) {
  const std::size_t unmet = listed_names.unmet_count();
  if (unmet == 0) return;
  // A nonzero count means at least one entry has `met` false, since met() changes flag and count
  // together; so `first` is set by the time it is dereferenced below.
  const ListedNames::Name* first = nullptr;
  std::string names;
  for (const ListedNames::Name& listed : listed_names.names()) {
    if (listed.met) continue;
    if (first == nullptr) first = &listed;
    if (!names.empty()) names += ", ";
    // Each name carries its own key, as in "include=HARBOR, exclude=DOCK"; a name listed twice
    // appears twice and counts twice.
    names += std::string(listed.include ? "include=" : "exclude=") + printable(listed.text);
  }
  diagnostics.note_at(WarningKind::ListedNameUnmet, first->path, first->line, [&] {
    return "no log of the run names " + names + " in a packet line, so " +
           (unmet == 1 ? "it matches" : "they match") +
           " no node (names are compared letter for letter, upper case)";
  });
}

}  // namespace tavrin
