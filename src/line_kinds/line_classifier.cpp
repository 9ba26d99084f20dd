#include "line_kinds/line_classifier.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/ascii.h"
#include "base/byte_words.h"

namespace tavrin {

namespace {

struct Keyword {
  std::string_view text;
  LineKind kind;
};

// The log keywords in the order they are tested.
constexpr std::array<Keyword, 16> k_keywords = {{
    {"Session Started", LineKind::SessionStarted},
    {"Session Complete", LineKind::SessionComplete},
    {"Packet Received from", LineKind::PacketReceivedFrom},
    {"Packet Successfully Created", LineKind::PacketCreated},
    {"Packet Successfully Sent", LineKind::PacketSent},
    {"************************", LineKind::AsteriskRule},
    {"messages received in conf", LineKind::ConferenceMessages},
    {"duplicate messages found in", LineKind::DuplicateMessages},
    {"Regional Hub Export Run", LineKind::ExportRunStart},
    {"Packet Prepared (", LineKind::PacketPrepared},
    {"Regional Hub Export Done", LineKind::ExportRunDone},
    {"Regional Hub Import Run", LineKind::ImportRunStart},
    {"Packet Received :", LineKind::ImportPacketReceived},
    {"Regional Hub Import Done", LineKind::ImportRunDone},
    {".ZIP sent to ", LineKind::ZipSent},
    {"finger print violations found in conference", LineKind::FingerprintViolations},
}};

// The first five keywords are the events a log reading counts.
constexpr std::size_t k_event_count = 5;

// The marks of a set of keywords: byte pairs (a keyword's first byte and
// another of its bytes `offset` places on) such that each keyword of the
// set starts with one of them. The piece reader marks where the event
// pairs stand, so that classify_event looks only there; the same tables
// serve the plain scan of classify_line below. `min_length` is the set's shortest keyword:
// no keyword can start in the last `min_length - 1` bytes of a line.
constexpr std::array<BytePair, 2> k_event_pairs = {{
    {'S', 7, ' '},  // "Session "
    {'P', 6, ' '},  // "Packet "
}};

constexpr std::array<BytePair, 8> k_keyword_pairs = {{
    {'S', 7, ' '},  // "Session "
    {'P', 6, ' '},  // "Packet "
    {'*', 1, '*'},
    {'m', 8, ' '},  // "messages "
    {'d', 9, ' '},  // "duplicate "
    {'R', 8, ' '},  // "Regional "
    {'.', 1, 'Z'},  // ".ZIP"
    {'f', 6, ' '},  // "finger "
}};

// The length of the shortest of the first `count` keywords.
constexpr std::size_t shortest_keyword(std::size_t count) {
  std::size_t shortest = k_keywords[0].text.size();
  for (std::size_t k = 1; k < count; ++k) shortest = std::min(shortest, k_keywords[k].text.size());
  return shortest;
}

constexpr MarkSet k_event_marks = {k_event_pairs.data(), k_event_pairs.size(),
                                   shortest_keyword(k_event_count)};
static_assert(k_event_marks.min_length == k_event_min_length);
constexpr MarkSet k_keyword_marks = {k_keyword_pairs.data(), k_keyword_pairs.size(),
                                     shortest_keyword(k_keywords.size())};

// Whether each of the first `count` keywords starts with a pair of `set`,
// and every pair's offset lies within the shortest keyword, as the piece
// reader's marks require.
constexpr bool marks_every_keyword(const MarkSet& set, std::size_t count) {
  for (std::size_t a = 0; a < set.count; ++a) {
    if (set.pairs[a].offset >= set.min_length) return false;
  }
  for (std::size_t k = 0; k < count; ++k) {
    const std::string_view text = k_keywords[k].text;
    bool marked = false;
    for (std::size_t a = 0; a < set.count; ++a) {
      const BytePair& pair = set.pairs[a];
      marked = marked || (text[0] == pair.first && text[pair.offset] == pair.second);
    }
    if (!marked) return false;
  }
  return true;
}
static_assert(marks_every_keyword(k_event_marks, k_event_count));
static_assert(marks_every_keyword(k_keyword_marks, k_keywords.size()));

// Calls `hit(position)` for every position of `line` where a pair of
// `set` stands and a keyword of the set could still fit, in increasing
// order, until `hit` returns true. Returns whether it did. A plain loop: it
// serves configuration lines, which are few, while the log reader has its
// marks found by the piece reader's block scan.
template <typename Hit>
bool find_marks(std::string_view line, const MarkSet& set, Hit&& hit) {
  if (line.size() < set.min_length) return false;
  const std::size_t last = line.size() - set.min_length;  // the last position worth a look
  for (std::size_t i = 0; i <= last; ++i) {
    for (std::size_t a = 0; a < set.count; ++a) {
      const BytePair& pair = set.pairs[a];
      if (line[i] == pair.first && line[i + pair.offset] == pair.second) {
        if (hit(i)) return true;
        break;
      }
    }
  }
  return false;
}

// Whether `p` starts with `text`, which has at least 8 bytes, compared a
// word at a time.
bool same_bytes(const char* p, std::string_view text) {
  const std::size_t n = text.size();
  for (std::size_t i = 0; i + 8 < n; i += 8) {
    if (load_word(p + i) != load_word(text.data() + i)) return false;
  }
  return load_word(p + n - 8) == load_word(text.data() + n - 8);
}

bool starts_with_key(std::string_view line, std::string_view key) {
  if (line.size() < key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (to_lower(line[i]) != key[i]) return false;
  }
  return true;
}

}  // namespace

bool is_blank_line(std::string_view line) { return line.size() < 2; }

namespace {

// The lowest-order keyword among the first `count` of the table that stands
// at a mark of `set`; the table's size when there is none.
std::size_t first_keyword(std::string_view line, const MarkSet& set, std::size_t count) {
  std::size_t best = count;
  find_marks(line, set, [&](std::size_t at) {
    const char first = line[at];
    const std::size_t room = line.size() - at;
    for (std::size_t k = 0; k < best; ++k) {
      const std::string_view text = k_keywords[k].text;
      if (text[0] == first && text.size() <= room && same_bytes(line.data() + at, text)) {
        best = k;
        break;
      }
    }
    return best == 0;
  });
  return best;
}

}  // namespace

namespace {

static_assert(k_keywords[0].text == "Session Started" && k_keywords[1].text == "Session Complete" &&
              k_keywords[2].text == "Packet Received from" &&
              k_keywords[3].text == "Packet Successfully Created" &&
              k_keywords[4].text == "Packet Successfully Sent");

// classify_event's decision tree gives the kind of keyword k as k + 1.
constexpr bool event_kinds_follow_the_table() {
  for (std::size_t k = 0; k < k_event_count; ++k) {
    if (static_cast<std::size_t>(k_keywords[k].kind) != k + 1) return false;
  }
  return k_event_count == line_classifier_detail::k_no_event - 1;
}
static_assert(event_kinds_follow_the_table());

}  // namespace

const MarkSet& event_marks() { return k_event_marks; }

LineKind classify_line(std::string_view line) {
  // No keyword fits in fewer than 2 characters, so the blank test can come
  // first without changing any line's kind.
  if (is_blank_line(line)) return LineKind::BlankLine;

  const std::size_t best = first_keyword(line, k_keyword_marks, k_keywords.size());
  if (best < k_keywords.size()) return k_keywords[best].kind;

  for (const ConfigKey& key : k_config_keys) {
    if (starts_with_key(line, key.text)) return key.kind;
  }
  return LineKind::Other;
}

}  // namespace tavrin
