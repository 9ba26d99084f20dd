// What the configuration reader warns of, in its own words, for the run's
// warnings (base/diagnostics.h): lines that look like keys but are read
// as comments, values longer than what is read of them, dollar amounts
// that are not plain numbers, and names of the include and exclude lines
// that no log held.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/diagnostics.h"
#include "config/listed_names.h"

namespace tavrin {

// A line that is read as a comment although it looks like `key` (such as
// "exclude="); `written` is the line's text up to and including what
// stands for the '='. With `after_mark`, a byte-order mark stands before
// it (a file saved as UTF-8 with one): `written` is what follows the mark.
void note_almost_a_key(Diagnostics& diagnostics, std::int64_t line, std::string_view written,
                       std::string_view key, bool after_mark = false);
// A value of the key `key` ("include", say) of which only `read` was read;
// `written` is all of it, `dropped` what was left unread.
void note_value_cut(Diagnostics& diagnostics, std::int64_t line, std::string_view key,
                    std::string_view written, std::string_view read, std::string_view dropped);
// A dollars value that is not digits with at most one point; it was read
// as `read_as`.
void note_dollars_not_plain(Diagnostics& diagnostics, std::int64_t line, std::string_view value,
                            double read_as);
// Once the logs are read: the listed names that no log held, in one
// warning at the first of them.
void note_listed_names_unmet(Diagnostics& diagnostics, const ListedNames& listed);

}  // namespace tavrin
