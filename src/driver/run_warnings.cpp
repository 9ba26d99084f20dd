/*
 * Words the driver's warnings and files each with Diagnostics under its kind and place. Every
 * function here hands over a callable that builds the message, not a finished string. The
 * callables capture the parameters by reference, so they are valid only until the function that
 * made them returns. Warnings about the log being read go through note(), while those about
 * another place name it themselves through note_at(). A line of 0 stands for the file as a whole.
 */
#include "driver/run_warnings.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/ascii.h"
#include "base/fatal_error.h"
#include "calendar/timestamp.h"

namespace tavrin {

namespace {

// What the first bytes of a log show it to be, when it is not text: a
// compressed file (with the command that reads it), or another binary.
std::string not_text(std::string_view start, std::string_view path) {
  struct Magic {
    std::string_view bytes;
    std::string_view what;
    std::string_view reader;
  };
  // The xz entry is two literals because a hex escape takes in every hex digit after it: "\xFD7"
  // would be read as one value too large for a char. Each view gets its length from the closing
  // zero, so bytes with a zero among them would need an explicit length.
  static constexpr Magic k_magic[] = {
      {"\x1F\x8B", "gzip-compressed", "zcat"},
      {"BZh", "bzip2-compressed", "bzcat"},
      {"\xFD"
       "7zXZ",
       "xz-compressed", "xzcat"},
      {"\x28\xB5\x2F\xFD", "zstd-compressed", "zstdcat"},
      {"PK\x03\x04", "a ZIP archive", "unzip -p"},
  };
  for (const Magic& magic : k_magic) {
    // An entry that begins with "a " is used as it stands, the others are wrapped:
    // "gzip-compressed" becomes "a gzip-compressed file".
    if (start.starts_with(magic.bytes)) {
      const std::string what(magic.what);
      return "; it starts like " + (what.starts_with("a ") ? what : "a " + what + " file") +
             ": read it with " + std::string(magic.reader) + " " + std::string(path) +
             " | tavrin -- -";
    }
  }
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and would count
  // as control bytes. As it is they pass for text, so accented letters do not make a log binary.
  for (const char c : start) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0 ||
        (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != 0x1A)) {
      return "; it starts like a binary file, not a text log";
    }
  }
  return {};
}

}  // namespace

void note_log_without_events(Diagnostics& diagnostics, std::string_view start) {
  diagnostics.note(WarningKind::LogWithoutEvents, 0, [&] {
    // This test comes first because the next one reads start[0].
    if (start.empty()) return std::string("the log is empty, so nothing of it is counted");
    if (start[0] == '\x1A') {
      return std::string(
          "the log's text ends at its first byte, a 0x1A, so nothing of it is counted");
    }
    std::string message = "no session or packet line in this log, so nothing of it is counted";
    const std::string binary = not_text(start, printable(diagnostics.file()));
    // This must return before the search for letters: the "PK" of a ZIP archive would otherwise
    // bring the advice about configuration files.
    if (!binary.empty()) return message + binary;
    // Words in it: perhaps a configuration file named as a log.
    if (std::any_of(start.begin(), start.end(), [](char c) { return is_letter_or_digit(c); })) {
      message += " (a configuration file is named with /c right before its path)";
    }
    return message;
  });
}

void note_session_open_at_end(Diagnostics& diagnostics, std::string_view path, std::int64_t line,
                              std::string_view node) {
  // The place is handed in because the session may have started in an earlier log than the last
  // one read.
  diagnostics.note_at(WarningKind::SessionOpenAtEnd, path, line, [&] {
    return "the session that started here" +
           (node.empty() ? std::string(" (no packet received in it)")
                         : " (node " + printable(node) + ")") +
           " is still open when the last log ends: its time is not counted";
  });
}

void note_same_file_twice(Diagnostics& diagnostics, std::string_view first_path) {
  diagnostics.note(WarningKind::SameFileTwice, 0, [&] {
    return "the same file as " + printable(first_path) +
           ", read again: its counts are in the report twice";
  });
}

void note_same_first_session_line(Diagnostics& diagnostics, std::int64_t line,
                                  std::string_view first_path, std::int64_t first_line) {
  diagnostics.note(WarningKind::SameFirstSessionLine, line, [&] {
    return "the first session line is the same as that of " + printable(first_path) + ":" +
           std::to_string(first_line) +
           ": a copy of the same log is likely counted twice (a rotated log and its copy?)";
  });
}

void note_default_config_in_other_case(Diagnostics& diagnostics, std::string_view looked_for,
                                       std::string_view found) {
  // The place is the file that was found. Its name follows /c without a blank, since the option's
  // path starts right after these two characters: "/ctavrin.cfg".
  diagnostics.note_at(WarningKind::DefaultConfigInOtherCase, found, 0, [&] {
    return "not read: the default configuration file is " + std::string(looked_for) +
           ", in these letters; name this one with /c" + printable(found) + ", or rename it " +
           std::string(looked_for);
  });
}

void note_dollars_over_no_bytes(Diagnostics& diagnostics, const Diagnostics::Place& place,
                                double dollars) {
  diagnostics.note_at(WarningKind::DollarsOverNoBytes, place.path, place.line, [&] {
    // Holds 31 characters and the closing zero. snprintf cuts a longer amount there and does not
    // write past the end.
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", dollars);
    return "the dollars value " + std::string(amount) +
           " is shared by the nodes' bytes, and the logs counted no bytes: no node is charged "
           "any of it";
  });
}

void note_no_session_counted(Diagnostics& diagnostics, const Diagnostics::Place& place, bool ranged,
                             std::int32_t begin, std::int32_t end, bool include, bool exclude) {
  // The caller must set at least one of `ranged`, `include` and `exclude`: with none set, the text
  // would blame the exclude= lines.
  const bool listed = include || exclude;
  diagnostics.note_at(WarningKind::NoSessionCounted, place.path, place.line, [&] {
    // A bound of 0 is open: with only an end the text reads "(no start to END)", with only a start
    // "(from BEGIN, no end)".
    const std::string range = "the date range (" +
                              (begin > 0 ? "from " + date_text(begin) : std::string("no start")) +
                              (end > 0 ? " to " + date_text(end) : std::string(", no end")) + ")";
    const std::string lists = include && exclude ? "the include= and exclude= lines"
                              : include          ? "the include= lines"
                                                 : "the exclude= lines";
    // Only the range on its own is singular and takes "leaves"; lists, or a range and lists
    // together, take "leave".
    const std::string what = ranged && listed ? range + " and " + lists : ranged ? range : lists;
    return "no session of the logs is counted: " + what +
           (ranged && !listed ? " leaves" : " leave") + " out every session they hold";
  });
}

}  // namespace tavrin
