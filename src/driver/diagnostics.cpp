/*
 * Gathers warnings by kind while the input is read and turns them into text at the end. Each
 * finding passes a function that builds its message; the first of a kind fixes the place, the
 * message and the kind's rank, and later ones only raise a count. The current path, set by
 * begin_file, is also what a listed name is stored under, so begin_file comes before listed_name.
 * Names from the configuration are held in a list of their own until end_of_logs turns the unmet
 * ones into one warning, which must happen before text is called for it to appear.
 */
#include "driver/diagnostics.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "base/ascii.h"
#include "base/fatal_error.h"
#include "calendar/timestamp.h"

namespace tavrin {

namespace {

// What the "(and N more such ...)" of a kind counts.
std::string_view counted_as(WarningKind kind, bool one) {
  // There is no default, so a compiler that warns about unhandled enumerators can point to a new
  // kind that lacks its noun. The empty return after the switch serves only a value outside the
  // cases.
  switch (kind) {
    case WarningKind::AlmostAKey:
    case WarningKind::ValueCut:
    case WarningKind::DollarsNotPlain:
    case WarningKind::UnendedLastLine:
      return one ? "line" : "lines";
    case WarningKind::YearBefore1970:
    case WarningKind::DateNotInCalendar:
      return one ? "date" : "dates";
    case WarningKind::SessionWithoutPacket:
    case WarningKind::NegativeConnectTime:
    case WarningKind::SessionOpenAtEnd:
      return one ? "session" : "sessions";
    case WarningKind::LogWithoutEvents:
    case WarningKind::SameFileTwice:
    case WarningKind::SameFirstSessionLine:
      return one ? "log" : "logs";
    case WarningKind::ListedNameUnmet:
      return one ? "name" : "names";
  }
  return {};
}

std::string amount_text(double value) {
  char digits[64];
  // Writes two decimals whatever the locale, so 12.5 gives "12.50". A value such as 1e300 needs
  // over 300 digits, does not fit the buffer, and takes the error branch. to_chars adds no ending
  // zero, hence the string built from the two pointers.
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
  if (result.ec != std::errc()) return "a number too long to show";
  return std::string(digits, result.ptr);
}

}  // namespace

void Diagnostics::begin_file(std::string_view path) { path_ = path; }

template <typename Message>
void Diagnostics::note_at(WarningKind kind, std::string_view path, std::int64_t line,
                          Message&& message) {
  Seen& seen = seen_[static_cast<std::size_t>(kind)];
  // The count goes up for every finding, but the message is built only for the first. The callers'
  // lambdas can therefore capture by reference: they are called before this returns or not at all.
  if (seen.count++ != 0) return;
  // Ranks the kind by first appearance: the first kind seen gets 0, the next 1.
  seen.order = kinds_seen_++;
  seen.path = path;
  seen.line = line;
  seen.message = message();
}

void Diagnostics::almost_a_key(std::int64_t line, std::string_view written, std::string_view key,
                               bool after_mark) {
  note(WarningKind::AlmostAKey, line, [&] {
    if (after_mark) {
      return "a byte-order mark stands before \"" + printable(written) +
             "\" (the file was saved as UTF-8 with a mark), so the line is read as a comment; "
             "save the file without the mark";
    }
    return "\"" + printable(written) + "\" is not the key \"" + std::string(key) +
           "\", so the line is read as a comment";
  });
}

// Does no cutting itself: the reader hands over the whole value, the part it read and the part it
// dropped.
void Diagnostics::value_cut(std::int64_t line, std::string_view key, std::string_view written,
                            std::string_view read, std::string_view dropped) {
  note(WarningKind::ValueCut, line, [&] {
    return std::string(key) + " value \"" + printable(written) +
           "\" is longer than the 8 characters after the '=' that are read: read as \"" +
           printable(read) + "\", \"" + printable(dropped) + "\" dropped";
  });
}

void Diagnostics::dollars_not_plain(std::int64_t line, std::string_view value, double read_as) {
  note(WarningKind::DollarsNotPlain, line, [&] {
    return "dollars value \"" + printable(value) +
           "\" is not a plain amount (digits and at most one point); read as " +
           amount_text(read_as);
  });
}

void Diagnostics::year_before_1970(std::int64_t line, std::string_view date,
                                   std::string_view written) {
  // `date` must be in the form MM/DD/YY, as the year is taken from columns 6 and 7; `written` is
  // the text shown to the operator.
  note(WarningKind::YearBefore1970, line, [&] {
    return "year " + std::string(date.substr(6, 2)) + " of " + printable(written) +
           " is read as 1970 (two-digit years run from 70 to 99)";
  });
}

void Diagnostics::check_day(std::int64_t line, std::string_view date, std::string_view written) {
  // Reads two digits without checking them, so `date` must hold digits at columns 0, 1, 3, 4, 6
  // and 7.
  auto field = [&](std::size_t at) { return (date[at] - '0') * 10 + (date[at + 1] - '0'); };
  const int month = field(0);
  const int day = field(3);
  int year = field(6);
  // The leap year test must use the year as it is read: 02/29/68 counts as a date of 70, when
  // February has 28 days, so it is noted and read as 03/01/70.
  if (year < 70) year = 70;
  int days = 31;
  if (month == 4 || month == 6 || month == 9 || month == 11) days = 30;
  if (month == 2) days = is_leap_year(year) ? 29 : 28;
  // A month outside 1 to 12 is not reported here, so the message below can rely on a real month
  // and a day past its end.
  if (day <= days || month < 1 || month > 12) return;
  note(WarningKind::DateNotInCalendar, line, [&] {
    // Read as the days past the month's end into the next month.
    int next_month = month + 1;
    int next_year = year;
    // December runs over into January: 12/32/99 gives month 1, day 1 and year 100, which the
    // remainder by 100 shows as "00". Within a year, 02/30/95 is 2 days past 02/28 and becomes
    // 03/02/95.
    if (next_month == 13) {
      next_month = 1;
      ++next_year;
    }
    auto two = [](int n) {
      return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
    };
    return printable(written) + " is not a date in the calendar (" + two(month) + "/" + two(days) +
           " is the last day of its month); it is read as " + two(next_month) + "/" +
           two(day - days) + "/" + two(next_year % 100);
  });
}
void Diagnostics::session_without_packet(std::int64_t line, std::string_view node) {
  note(WarningKind::SessionWithoutPacket, line, [&] {
    const std::string charged =
        node.empty() ? "the node of the run's first packet, none having come yet"
                     : printable(node) + ", the node of the last packet received";
    return "session with no packet received: its connect time and the bytes sent in it went to " +
           charged;
  });
}

void Diagnostics::negative_connect_time(std::int64_t line, std::int32_t seconds) {
  note(WarningKind::NegativeConnectTime, line, [&] {
    // Widened before the sign is changed, because the lowest 32-bit value has no positive
    // counterpart. The division drops the odd seconds: -90 seconds is told as 1 minute.
    const std::int64_t minutes = -static_cast<std::int64_t>(seconds) / 60;
    return "session completed " + std::to_string(minutes) +
           (minutes == 1 ? " minute" : " minutes") +
           " before it started; the negative time is added to the connect time";
  });
}

namespace {

// What the first bytes of a log show it to be, when it is not text: a
// compressed file (with the command that reads it), or another binary.
std::string not_text(std::string_view start, std::string_view path) {
  struct Magic {
    std::string_view bytes;
    std::string_view what;
    std::string_view reader;
  };
  static constexpr Magic k_magic[] = {
      {"\x1F\x8B", "gzip-compressed", "zcat"},
      {"BZh", "bzip2-compressed", "bzcat"},
      {"\xFD" "7zXZ", "xz-compressed", "xzcat"},
      {"\x28\xB5\x2F\xFD", "zstd-compressed", "zstdcat"},
      {"PK\x03\x04", "a ZIP archive", "unzip -p"},
  };
  // Tried before the scan for control bytes, which would call some of these files merely binary
  // and lose the command that reads them.
  for (const Magic& magic : k_magic) {
    if (start.starts_with(magic.bytes)) {
      const std::string what(magic.what);
      // An entry that already starts with "a " is used as it stands; the others become, for
      // example, "a gzip-compressed file".
      return "; it starts like " + (what.starts_with("a ") ? what : "a " + what + " file") +
             ": read it with " + std::string(magic.reader) + " " + std::string(path) +
             " | tavrin -- -";
    }
  }
  for (const char c : start) {
    // Where char is signed, a byte from 0x80 up is negative and would pass for a control byte, so
    // text with accented letters would be called binary.
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0 || (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != 0x1A)) {
      return "; it starts like a binary file, not a text log";
    }
  }
  return {};
}

}  // namespace

void Diagnostics::log_without_events(std::string_view start) {
  note(WarningKind::LogWithoutEvents, 0, [&] {
    // Comes first because the next test reads start[0].
    if (start.empty()) return std::string("the log is empty, so nothing of it is counted");
    if (start[0] == '\x1A') {
      return std::string("the log's text ends at its first byte, a 0x1A, so nothing of it is counted");
    }
    std::string message = "no session or packet line in this log, so nothing of it is counted";
    const std::string binary = not_text(start, printable(path_));
    if (!binary.empty()) return message + binary;
    // Words in it: perhaps a configuration file named as a log.
    if (std::any_of(start.begin(), start.end(), [](char c) { return is_letter_or_digit(c); })) {
      message += " (a configuration file is named with /c right before its path)";
    }
    return message;
  });
}

void Diagnostics::unended_last_line(std::int64_t line) {
  note(WarningKind::UnendedLastLine, line, [&] {
    return std::string(
        "the log's last line has no line end: the log may have been cut off while it was "
        "written, and the amount or time of the line that is counted may be cut");
  });
}

void Diagnostics::session_open_at_end(std::string_view path, std::int64_t line,
                                      std::string_view node) {
  // Takes the path from the caller: the session may have started in an earlier log than the one
  // begin_file named last.
  note_at(WarningKind::SessionOpenAtEnd, path, line, [&] {
    return "the session that started here" +
           (node.empty() ? std::string(" (no packet received in it)")
                         : " (node " + printable(node) + ")") +
           " is still open when the last log ends: its time is not counted";
  });
}

void Diagnostics::same_file_twice(std::string_view first_path) {
  note(WarningKind::SameFileTwice, 0, [&] {
    return "the same file as " + printable(first_path) + ", read again: its counts are in the report twice";
  });
}

void Diagnostics::same_first_session_line(std::int64_t line, std::string_view first_path,
                                          std::int64_t first_line) {
  // `line` counts in the log being read and `first_line` in the one at `first_path`, which the
  // message shows as path:line.
  note(WarningKind::SameFirstSessionLine, line, [&] {
    return "the first session line is the same as that of " + printable(first_path) + ":" +
           std::to_string(first_line) +
           ": a copy of the same log is likely counted twice (a rotated log and its copy?)";
  });
}

void Diagnostics::forget_listed_names() {
  // The list and the count of unmet names must be cleared together, since end_of_logs relies on
  // their agreement.
  listed_.clear();
  unmet_ = 0;
}

void Diagnostics::listed_name(std::int64_t line, bool include, std::string_view name) {
  ListedName listed;
  listed.length = name.size();
  // The test keeps the copy to 8 bytes at most. A longer name is not copied into `bytes`, but its
  // full length and text are still stored.
  if (name.size() <= 8) std::memcpy(&listed.bytes, name.data(), name.size());
  listed.include = include;
  listed.text = name;
  listed.path = path_;
  listed.line = line;
  listed_.push_back(std::move(listed));
  // Goes up with each entry added, so a name listed twice counts as two.
  ++unmet_;
}

void Diagnostics::end_of_logs() {
  // Also guards `first` below: a count above zero has to mean that an entry with `met` unset is in
  // the list, or `first` would stay null.
  if (unmet_ == 0) return;
  const ListedName* first = nullptr;
  std::string names;
  for (const ListedName& listed : listed_) {
    if (listed.met) continue;
    if (first == nullptr) first = &listed;
    if (!names.empty()) names += ", ";
    names += std::string(listed.include ? "include=" : "exclude=") + printable(listed.text);
  }
  // All unmet names share one warning, placed at the first of them in listing order, such as
  // "include=AB, exclude=XY".
  note_at(WarningKind::ListedNameUnmet, first->path, first->line, [&] {
    return "no log of the run names " + names + " in a packet line, so " +
           (unmet_ == 1 ? "it matches" : "they match") +
           " no node (names are compared letter for letter, upper case)";
  });
}

std::string Diagnostics::text() const {
  std::vector<std::size_t> kinds;
  for (std::size_t k = 0; k < k_kinds; ++k) {
    // Kinds never seen are left out before sorting; their order is still 0 and would tie with the
    // first kind seen.
    if (seen_[k].count != 0) kinds.push_back(k);
  }
  // The ranks of the kinds kept are all different, so the result does not depend on the sort being
  // stable.
  std::sort(kinds.begin(), kinds.end(),
            [this](std::size_t a, std::size_t b) { return seen_[a].order < seen_[b].order; });

  std::string text;
  for (const std::size_t k : kinds) {
    const Seen& seen = seen_[k];
    text += diagnostic_prefix(seen.path, seen.line) + "warning: " + seen.message;
    // The message stands for the first finding, so the rest are one fewer: a count of 3 ends in
    // "(and 2 more such lines)" for a kind counted in lines, and a count of 1 adds nothing.
    if (seen.count > 1) {
      const std::uint64_t more = seen.count - 1;
      text += " (and " + std::to_string(more) + " more such " +
              std::string(counted_as(static_cast<WarningKind>(k), more == 1)) + ")";
    }
    text += "\n";
  }
  return text;
}

}  // namespace tavrin
