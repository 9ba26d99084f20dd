// Warnings about input that is read by the rules but is almost surely not
// what the operator meant: a line that looks like a configuration key but
// is read as a comment, a value longer than what is read of it, a dollar
// amount that is not a plain number, a year before 1970, a date that is not
// in the calendar, a session without a packet, a negative connect time; a
// log with nothing counted in it, a log cut off inside a counted line, a
// session still open when the last log ends, a log read twice, logs given
// out of order, a node name longer than what is read of it; a default
// configuration in other letters than the one looked for, a dollar amount
// shared over no bytes, settings that leave no session counted, and names
// of the include and exclude lines that no log held.
//
// The readers and the driver note what they find here as they go, each in
// its own words (calendar/date_warnings.h, config/config_warnings.h,
// log/log_messages.h, driver/run_warnings.h); the driver prints the
// warnings once, at the end of the run, on standard error: one line per
// kind that was seen, naming the first place it was seen and how many more
// there were; the places in a configuration file are each named, up to ten.
// Warnings change neither the report nor the exit status, but for a run
// asked to stop at any (the driver's --strict).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

enum class WarningKind : std::size_t {
  AlmostAKey,
  ValueCut,
  DollarsNotPlain,
  YearBefore1970,
  DateNotInCalendar,
  SessionWithoutPacket,
  NegativeConnectTime,
  LogWithoutEvents,
  UnendedLastLine,
  SessionOpenAtEnd,
  SameFileTwice,
  SameFirstSessionLine,
  LogsOutOfOrder,
  NodeNameCut,
  DefaultConfigInOtherCase,
  DollarsOverNoBytes,
  NoSessionCounted,
  ListedNameUnmet,  // the last: the count of kinds follows from it
};

class Diagnostics {
 public:
  // The file that the line numbers of the warnings that follow count in.
  // With `name_each_place` (a configuration file, a few lines long), a
  // warning names every place of its kind, up to k_places_named, instead
  // of only counting those after the first.
  void begin_file(std::string_view path, bool name_each_place = false);
  static constexpr std::size_t k_places_named = 10;
  const std::string& file() const { return path_; }

  // Counts a warning of `kind` at `line` of the file being read (0: the
  // file as a whole); `message()` gives its words, and is called only for
  // the first of its kind, whose place and words are kept.
  template <typename Message>
  void note(WarningKind kind, std::int64_t line, Message&& message) {
    note_at(kind, path_, line, message);
  }
  // `times` warnings of `kind` at once, the first at `line`.
  template <typename Message>
  void note_times(WarningKind kind, std::int64_t line, std::uint64_t times, Message&& message) {
    Seen& seen = seen_[static_cast<std::size_t>(kind)];
    if (seen.count == 0) first_of_kind(seen, path_, line, message());
    seen.count += times;
  }
  // The same, at `line` of the file `path`.
  template <typename Message>
  void note_at(WarningKind kind, std::string_view path, std::int64_t line, Message&& message) {
    Seen& seen = seen_[static_cast<std::size_t>(kind)];
    if (seen.count++ == 0) {
      first_of_kind(seen, path, line, message());
    } else if (name_each_place_) {
      another_place(seen, path, line);
    }
  }

  // Where the settings of the configuration were read, for the warnings
  // about what they did to the run: the last dollars= line, the last
  // begindate= or enddate= line, the first include= or exclude= line of
  // the last reading that has one. An empty path: none was read.
  struct Place {
    std::string path;
    std::int64_t line = 0;
  };
  struct SettingPlaces {
    Place dollars;
    Place range;
    Place list;
  };
  SettingPlaces settings;
  // The place `line` of the file being read.
  Place here(std::int64_t line) const { return Place{path_, line}; }

  std::uint64_t count(WarningKind kind) const {
    return seen_[static_cast<std::size_t>(kind)].count;
  }
  // How many warnings were counted, of every kind.
  std::uint64_t total() const;
  // The warnings, one line each with its line feed, in the order their
  // kinds were first seen; empty when there is none.
  std::string text() const;

 private:
  struct Seen {
    std::uint64_t count = 0;
    std::uint64_t order = 0;  // when the first one was seen, counted over all kinds
    std::string path;
    std::int64_t line = 0;
    std::string message;
    // The places after the first that are named, up to k_places_named in all.
    std::vector<std::string> more;
  };

  void first_of_kind(Seen& seen, std::string_view path, std::int64_t line, std::string message);
  void another_place(Seen& seen, std::string_view path, std::int64_t line);

  static constexpr std::size_t k_kinds = static_cast<std::size_t>(WarningKind::ListedNameUnmet) + 1;
  std::array<Seen, k_kinds> seen_{};
  std::uint64_t kinds_seen_ = 0;
  std::string path_;
  bool name_each_place_ = false;
};

}  // namespace tavrin
