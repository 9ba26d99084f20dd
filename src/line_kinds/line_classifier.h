// Gives every line of a relay log or a configuration file its kind.
//
// Log lines are known by a keyword anywhere in them, configuration lines by
// a key at their first column. The tests run in one fixed order and the
// first that holds gives the kind, so a line holding two keywords takes the
// earlier one, and a key line holding a log keyword is a log line.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/byte_words.h"
#include "dostext/piece_reader.h"

namespace tavrin {

enum class LineKind : int {
  SessionStarted = 1,
  SessionComplete = 2,
  PacketReceivedFrom = 3,
  PacketCreated = 4,
  PacketSent = 5,
  AsteriskRule = 6,
  ConferenceMessages = 7,
  DuplicateMessages = 8,
  BlankLine = 9,
  ExportRunStart = 10,
  PacketPrepared = 11,
  ExportRunDone = 12,
  ImportRunStart = 13,
  ImportPacketReceived = 14,
  ImportRunDone = 15,
  ZipSent = 16,
  FingerprintViolations = 17,
  BeginDateKey = 101,
  EndDateKey = 102,
  IncludeKey = 103,
  ExcludeKey = 104,
  DollarsKey = 105,
  Other = 999,
};

// A configuration key, which counts at the first column of a line in any
// letter case.
struct ConfigKey {
  std::string_view text;  // its word and '=', in lower case: "begindate=", say
  LineKind kind;
  constexpr std::string_view word() const { return text.substr(0, text.size() - 1); }
};

// The configuration keys, in the order classify_line tests them.
inline constexpr std::array<ConfigKey, 5> k_config_keys = {{
    {"begindate=", LineKind::BeginDateKey},
    {"enddate=", LineKind::EndDateKey},
    {"include=", LineKind::IncludeKey},
    {"exclude=", LineKind::ExcludeKey},
    {"dollars=", LineKind::DollarsKey},
}};

// `line` is a piece as the readers hold it, its line feed included.
LineKind classify_line(std::string_view line);

// Fewer than 2 characters, the line feed counting as one.
bool is_blank_line(std::string_view line);

// The byte pairs that every event keyword starts with, for a PieceReader to
// mark; its min_length is k_event_min_length, the shortest event keyword's.
const MarkSet& event_marks();
inline constexpr std::size_t k_event_min_length = 15;

// The kind as the log reader needs it, for a piece of at most 80 bytes read
// with event_marks(): classify_line's kind when that is one of the five
// counted events (SessionStarted to PacketSent), Other for any other line.
// Those five come first in the order of tests, so only their keywords need
// looking for, and only at the piece's marks.
// Inline: the log reader calls it for every piece with marks.
// It sets `keyword_at` to the place of the kind's first keyword (and leaves
// it for Other), so that a field after the keyword needs no search.
inline LineKind classify_event(std::string_view line, const PieceMarks& marks,
                               std::size_t& keyword_at);

namespace line_classifier_detail {

inline constexpr int k_no_event = 6;  // one past the kinds of the five events

inline bool same(const char* p, const char* text, std::size_t n) {
  return std::memcmp(p, text, n) == 0;
}

// Which of the five event keywords starts at `p`, with `room` bytes left in
// the line: its kind's number, or k_no_event. A decision tree on the words
// of the keywords, since every event line comes here; `room` is at least
// the shortest keyword's length, as at every mark, so that the first eight
// bytes are one word.
inline int event_at(const char* p, std::size_t room) {
  static_assert(k_event_min_length >= 15);
  const std::uint64_t head = load_word(p);
  if (head == text_word("Session ")) {
    if (same(p + 8, "Started", 7)) return 1;
    if (room >= 16 && same(p + 8, "Complete", 8)) return 2;
  } else if ((head << 8) == text_word("Packet ") << 8) {
    if (room >= 20 && same(p + 7, "Received from", 13)) return 3;
    if (room >= 24 && same(p + 7, "Successfully ", 13)) {
      if (room >= 27 && same(p + 20, "Created", 7)) return 4;
      if (same(p + 20, "Sent", 4)) return 5;
    }
  }
  return k_no_event;
}

}  // namespace line_classifier_detail

inline LineKind classify_event(std::string_view line, const PieceMarks& marks,
                               std::size_t& keyword_at) {
  using line_classifier_detail::event_at;
  int best = line_classifier_detail::k_no_event;
  auto look = [&](std::uint64_t bits, std::size_t base) {
    for (; bits != 0 && best != 1; bits &= bits - 1) {
      const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(bits));
      const int kind = event_at(line.data() + at, line.size() - at);
      keyword_at = kind < best ? at : keyword_at;
      best = std::min(best, kind);
    }
  };
  look(marks.low, 0);
  look(marks.high, 64);
  return best < line_classifier_detail::k_no_event ? static_cast<LineKind>(best) : LineKind::Other;
}

}  // namespace tavrin
