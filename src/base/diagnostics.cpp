#include "driver/diagnostics.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/fatal_error.h"
#include "calendar/timestamp.h"

namespace tavrin {

namespace {

// What the "(and N more such ...)" of a kind counts.
std::string_view counted_as(WarningKind kind, bool one) {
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

}  // namespace

void Diagnostics::begin_file(std::string_view path) { path_ = path; }

void Diagnostics::first_of_kind(Seen& seen, std::string_view path, std::int64_t line,
                                std::string message) {
  seen.order = kinds_seen_++;
  seen.path = path;
  seen.line = line;
  seen.message = std::move(message);
}

void Diagnostics::year_before_1970(std::int64_t line, std::string_view date,
                                   std::string_view written) {
  note(WarningKind::YearBefore1970, line, [&] {
    return "year " + std::string(date.substr(6, 2)) + " of " + printable(written) +
           " is read as 1970 (two-digit years run from 70 to 99)";
  });
}

void Diagnostics::check_day(std::int64_t line, std::string_view date, std::string_view written) {
  auto field = [&](std::size_t at) { return (date[at] - '0') * 10 + (date[at + 1] - '0'); };
  const int month = field(0);
  const int day = field(3);
  int year = field(6);
  if (year < 70) year = 70;
  int days = 31;
  if (month == 4 || month == 6 || month == 9 || month == 11) days = 30;
  if (month == 2) days = is_leap_year(year) ? 29 : 28;
  if (day <= days || month < 1 || month > 12) return;
  note(WarningKind::DateNotInCalendar, line, [&] {
    // Read as the days past the month's end into the next month.
    int next_month = month + 1;
    int next_year = year;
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
    const std::int64_t minutes = -static_cast<std::int64_t>(seconds) / 60;
    return "session completed " + std::to_string(minutes) +
           (minutes == 1 ? " minute" : " minutes") +
           " before it started; the negative time is added to the connect time";
  });
}

void Diagnostics::unended_last_line(std::int64_t line) {
  note(WarningKind::UnendedLastLine, line, [&] {
    return std::string(
        "the log's last line has no line end: the log may have been cut off while it was "
        "written, and the amount or time of the line that is counted may be cut");
  });
}

void Diagnostics::forget_listed_names() {
  listed_.clear();
  unmet_ = 0;
}

void Diagnostics::listed_name(std::int64_t line, bool include, std::string_view name) {
  ListedName listed;
  listed.length = name.size();
  if (name.size() <= 8) std::memcpy(&listed.bytes, name.data(), name.size());
  listed.include = include;
  listed.text = name;
  listed.path = path_;
  listed.line = line;
  listed_.push_back(std::move(listed));
  ++unmet_;
}

std::string Diagnostics::text() const {
  std::vector<std::size_t> kinds;
  for (std::size_t k = 0; k < k_kinds; ++k) {
    if (seen_[k].count != 0) kinds.push_back(k);
  }
  std::sort(kinds.begin(), kinds.end(),
            [this](std::size_t a, std::size_t b) { return seen_[a].order < seen_[b].order; });

  std::string text;
  for (const std::size_t k : kinds) {
    const Seen& seen = seen_[k];
    text += diagnostic_prefix(seen.path, seen.line) + "warning: " + seen.message;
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
