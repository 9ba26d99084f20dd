/*
 * Keeps one record per kind of warning and turns the records into text on request. The first
 * warning of a kind fixes its place, words and rank; later ones raise the count and, while places
 * are being named, may add their own. text() then writes one line per kind, by rank. Counts run on
 * from file to file, since begin_file() changes only how later warnings are placed.
 */
#include "base/diagnostics.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/fatal_error.h"

namespace tavrin {

namespace {

// What the "(and N more such ...)" of a kind counts.
std::string_view counted_as(WarningKind kind, bool one) {
  switch (kind) {
    case WarningKind::AlmostAKey:
    case WarningKind::ValueCut:
    case WarningKind::DollarsNotPlain:
    case WarningKind::UnendedLastLine:
    case WarningKind::NodeNameCut:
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
    case WarningKind::LogsOutOfOrder:
      return one ? "log" : "logs";
    // Noted once in a run.
    case WarningKind::DefaultConfigInOtherCase:
    case WarningKind::DollarsOverNoBytes:
    case WarningKind::NoSessionCounted:
      return one ? "file" : "files";
    case WarningKind::ListedNameUnmet:
      return one ? "name" : "names";
  }
  return {};
}

}  // namespace

void Diagnostics::begin_file(std::string_view path, bool name_each_place) {
  path_ = path;
  name_each_place_ = name_each_place;
}

void Diagnostics::another_place(Seen& seen, std::string_view path, std::int64_t line) {
  // The first place is kept outside `more`, hence the + 1: `more` stops at nine entries, and
  // places after that are only counted.
  if (seen.more.size() + 1 < k_places_named) seen.more.push_back(diagnostic_place(path, line));
}

void Diagnostics::first_of_kind(Seen& seen, std::string_view path, std::int64_t line,
                                std::string message) {
  // Ranks are unique, so the sort in text() meets no ties. The path is copied because begin_file()
  // may replace the string it views.
  seen.order = kinds_seen_++;
  seen.path = path;
  seen.line = line;
  seen.message = std::move(message);
}

std::uint64_t Diagnostics::total() const {
  std::uint64_t total = 0;
  for (const Seen& seen : seen_) total += seen.count;
  return total;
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
    // What is neither shown first nor listed: 12 ValueCut warnings with every place named leave 12
    // - 1 - 9 = 2, "and 2 more such lines". Kinds with a zero count were skipped above, so the
    // subtraction of 1 cannot wrap.
    const std::uint64_t more = seen.count - 1 - seen.more.size();
    if (!seen.more.empty()) {
      text += " (also ";
      for (std::size_t i = 0; i < seen.more.size(); ++i) {
        text += (i == 0 ? "" : ", ") + seen.more[i];
      }
      if (more > 0) {
        text += ", and " + std::to_string(more) + " more such " +
                std::string(counted_as(static_cast<WarningKind>(k), more == 1));
      }
      text += ")";
    } else if (more > 0) {
      text += " (and " + std::to_string(more) + " more such " +
              std::string(counted_as(static_cast<WarningKind>(k), more == 1)) + ")";
    }
    text += "\n";
  }
  return text;
}

}  // namespace tavrin
