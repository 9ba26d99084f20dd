#include "driver/diagnostics.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "base/fatal_error.h"

namespace tavrin {

namespace {

// What the "(and N more such ...)" of a kind counts.
std::string_view counted_as(WarningKind kind, bool one) {
  switch (kind) {
    case WarningKind::AlmostAKey:
    case WarningKind::DollarsNotPlain:
      return one ? "line" : "lines";
    case WarningKind::YearBefore1970:
      return one ? "date" : "dates";
    case WarningKind::SessionWithoutPacket:
    case WarningKind::NegativeConnectTime:
      return one ? "session" : "sessions";
  }
  return {};
}

std::string amount_text(double value) {
  char digits[64];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
  if (result.ec != std::errc()) return "a number too long to show";
  return std::string(digits, result.ptr);
}

}  // namespace

void Diagnostics::begin_file(std::string_view path) { path_ = path; }

template <typename Message>
void Diagnostics::note(WarningKind kind, std::int64_t line, Message&& message) {
  Seen& seen = seen_[static_cast<std::size_t>(kind)];
  if (seen.count++ != 0) return;
  seen.order = kinds_seen_++;
  seen.path = path_;
  seen.line = line;
  seen.message = message();
}

void Diagnostics::almost_a_key(std::int64_t line, std::string_view written, std::string_view key) {
  note(WarningKind::AlmostAKey, line, [&] {
    return "\"" + printable(written) + "\" is not the key \"" + std::string(key) +
           "\", so the line is read as a comment";
  });
}

void Diagnostics::dollars_not_plain(std::int64_t line, std::string_view value, double read_as) {
  note(WarningKind::DollarsNotPlain, line, [&] {
    return "dollars value \"" + printable(value) +
           "\" is not a plain amount (digits and at most one point); read as " +
           amount_text(read_as);
  });
}

void Diagnostics::year_before_1970(std::int64_t line, std::string_view date) {
  note(WarningKind::YearBefore1970, line, [&] {
    return "year " + std::string(date.substr(6, 2)) + " of " + printable(date) +
           " is read as 1970 (two-digit years run from 70 to 99)";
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
