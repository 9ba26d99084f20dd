// Warnings about input that is read by the rules but is almost surely not
// what the operator meant: a line that looks like a configuration key but
// is read as a comment, a dollar amount that is not a plain number, a year
// before 1970, a session without a packet, a negative connect time.
//
// The readers note what they find here as they go; the driver prints the
// warnings once, at the end of the run, on standard error: one line per
// kind that was seen, naming the first place it was seen and how many more
// there were. Warnings change neither the report nor the exit status.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin {

enum class WarningKind : std::size_t {
  AlmostAKey,
  DollarsNotPlain,
  YearBefore1970,
  SessionWithoutPacket,
  NegativeConnectTime,
};

class Diagnostics {
 public:
  // The file that the line numbers of the warnings that follow count in.
  void begin_file(std::string_view path);

  // A line that is read as a comment although it looks like `key` (such as
  // "exclude="); `written` is the line's text up to and including its '='.
  void almost_a_key(std::int64_t line, std::string_view written, std::string_view key);
  // A dollars value that is not digits with at most one point; it was read
  // as `read_as`.
  void dollars_not_plain(std::int64_t line, std::string_view value, double read_as);
  // `date` holds a date that was read, MM/DD/YY with the year's two digits
  // at columns 6 and 7; a year from 00 to 69 is read as 70, and is noted.
  void check_year(std::int64_t line, std::string_view date) {
    if (date.size() >= 8 && date[6] < '7') year_before_1970(line, date.substr(0, 8));
  }
  // A session completed without a packet received in it; its connect time
  // went to `node`, or, where `node` is empty, to the node of the run's
  // first packet, none having come yet.
  void session_without_packet(std::int64_t line, std::string_view node);
  // A session completed `seconds` (a negative count) after it started.
  void negative_connect_time(std::int64_t line, std::int32_t seconds);

  std::uint64_t count(WarningKind kind) const { return seen_[static_cast<std::size_t>(kind)].count; }
  // The warnings, one line each with its line feed, in the order their
  // kinds were first seen; empty when there is none.
  std::string text() const;

 private:
  void year_before_1970(std::int64_t line, std::string_view date);
  // Counts one of `kind`; the first one's place and message are kept.
  template <typename Message>
  void note(WarningKind kind, std::int64_t line, Message&& message);

  struct Seen {
    std::uint64_t count = 0;
    std::uint64_t order = 0;  // when the first one was seen, counted over all kinds
    std::string path;
    std::int64_t line = 0;
    std::string message;
  };
  static constexpr std::size_t k_kinds = 5;
  std::array<Seen, k_kinds> seen_{};
  std::uint64_t kinds_seen_ = 0;
  std::string path_;
};

}  // namespace tavrin
