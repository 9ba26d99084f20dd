#include "log/line_classifier.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "calendar/ascii.h"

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

struct Key {
  std::string_view text;  // lower case; matched with A to Z folded
  LineKind kind;
};

constexpr std::array<Key, 5> k_keys = {{
    {"begindate=", LineKind::BeginDateKey},
    {"enddate=", LineKind::EndDateKey},
    {"include=", LineKind::IncludeKey},
    {"exclude=", LineKind::ExcludeKey},
    {"dollars=", LineKind::DollarsKey},
}};

// A pair of bytes that every occurrence of some keywords starts with: the
// keyword's first byte, and another of its bytes `offset` places on. Each
// keyword has such a pair, so the positions where no pair stands can be
// passed over sixteen at a time.
struct Anchor {
  char first;
  int offset;
  char second;
};

// The anchors of a set of keywords, with the length of its shortest keyword:
// no keyword of the set can start in the last `min_length - 1` positions of
// a line, so those are never looked at.
template <std::size_t N>
struct AnchorSet {
  std::array<Anchor, N> anchors;
  std::size_t min_length;

  constexpr std::size_t max_offset() const {
    std::size_t most = 0;
    for (const Anchor& a : anchors) most = static_cast<std::size_t>(a.offset) > most ? a.offset : most;
    return most;
  }
};

// The five counted events: "Session Started" is the shortest.
constexpr AnchorSet<2> k_event_anchors = {{{{'S', 7, ' '}, {'P', 6, ' '}}}, 15};

// Every log keyword: ".ZIP sent to " is the shortest.
constexpr AnchorSet<8> k_keyword_anchors = {{{
                                                {'S', 7, ' '},  // "Session "
                                                {'P', 6, ' '},  // "Packet "
                                                {'*', 1, '*'},
                                                {'m', 8, ' '},  // "messages "
                                                {'d', 9, ' '},  // "duplicate "
                                                {'R', 8, ' '},  // "Regional "
                                                {'.', 1, 'Z'},  // ".ZIP"
                                                {'f', 6, ' '},  // "finger "
                                            }},
                                            13};

template <std::size_t N>
constexpr bool fits_vector_scan(const AnchorSet<N>& set) {
  return set.max_offset() + 1 <= set.min_length;
}
static_assert(fits_vector_scan(k_event_anchors) && fits_vector_scan(k_keyword_anchors));

// Calls `hit(position)` for every position of `line` where an anchor stands
// and a keyword of the set could still fit, in increasing order, until `hit`
// returns true. Returns whether it did.
template <std::size_t N, typename Hit>
bool find_anchors(std::string_view line, const AnchorSet<N>& set, Hit&& hit) {
  const char* p = line.data();
  const std::size_t n = line.size();
  if (n < set.min_length) return false;
  const std::size_t last = n - set.min_length;  // the last position worth a look
#if defined(__SSE2__)
  // Sixteen positions per step; each step reads `reach` bytes. A final step
  // that overlaps the one before covers the line's end, since
  // max_offset < min_length.
  const std::size_t reach = 16 + set.max_offset();
  if (n >= reach) {
    std::size_t i = 0;
    unsigned skip = 0;
    for (;;) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      __m128i any = _mm_setzero_si128();
      for (const Anchor& a : set.anchors) {
        const __m128i there = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + a.offset));
        any = _mm_or_si128(any, _mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8(a.first)),
                                              _mm_cmpeq_epi8(there, _mm_set1_epi8(a.second))));
      }
      auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(any));
      mask = skip >= 16 ? 0 : mask >> skip << skip;
      for (; mask != 0; mask &= mask - 1) {
        const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
        if (at <= last && hit(at)) return true;
      }
      const std::size_t next = i + 16;
      if (next > last) return false;
      if (next + reach <= n) {
        i = next;
      } else {
        i = n - reach;
        skip = static_cast<unsigned>(next - i);
      }
    }
  }
#endif
  for (std::size_t i = 0; i <= last; ++i) {
    for (const Anchor& a : set.anchors) {
      if (p[i] == a.first && p[i + static_cast<std::size_t>(a.offset)] == a.second) {
        if (hit(i)) return true;
        break;
      }
    }
  }
  return false;
}

std::uint64_t load64(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Whether `p` starts with `text`, which has at least 8 bytes, compared a
// word at a time.
bool same_bytes(const char* p, std::string_view text) {
  const std::size_t n = text.size();
  for (std::size_t i = 0; i + 8 < n; i += 8) {
    if (load64(p + i) != load64(text.data() + i)) return false;
  }
  return load64(p + n - 8) == load64(text.data() + n - 8);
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
// at an anchor of `set`; the table's size when there is none.
template <std::size_t N>
std::size_t first_keyword(std::string_view line, const AnchorSet<N>& set, std::size_t count) {
  std::size_t best = count;
  find_anchors(line, set, [&](std::size_t at) {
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

bool same(const char* p, const char* text, std::size_t n) { return std::memcmp(p, text, n) == 0; }

// Which of the five event keywords starts at `p`, with `room` bytes left in
// the line: its index in the keyword table, or k_event_count. A decision
// tree on the words of the keywords, since every event line comes here.
std::size_t event_at(const char* p, std::size_t room) {
  if (same(p, "Session ", 8)) {
    if (room >= 15 && same(p + 8, "Started", 7)) return 0;
    if (room >= 16 && same(p + 8, "Complete", 8)) return 1;
  } else if (same(p, "Packet ", 7)) {
    if (room >= 20 && same(p + 7, "Received from", 13)) return 2;
    if (room >= 24 && same(p + 7, "Successfully ", 13)) {
      if (room >= 27 && same(p + 20, "Created", 7)) return 3;
      if (same(p + 20, "Sent", 4)) return 4;
    }
  }
  return k_event_count;
}

static_assert(k_keywords[0].text == "Session Started" && k_keywords[1].text == "Session Complete" &&
              k_keywords[2].text == "Packet Received from" &&
              k_keywords[3].text == "Packet Successfully Created" &&
              k_keywords[4].text == "Packet Successfully Sent");

}  // namespace

const MarkSet& event_marks() {
  static constexpr std::array<BytePair, 2> k_pairs = {{{'S', 7, ' '}, {'P', 6, ' '}}};
  static constexpr MarkSet k_marks = {k_pairs.data(), k_pairs.size(), 15};
  static_assert(k_pairs[0].first == k_event_anchors.anchors[0].first &&
                k_pairs[0].offset == k_event_anchors.anchors[0].offset &&
                k_pairs[1].first == k_event_anchors.anchors[1].first &&
                k_pairs[1].offset == k_event_anchors.anchors[1].offset &&
                k_marks.min_length == k_event_anchors.min_length);
  return k_marks;
}

LineKind classify_event(std::string_view line, const PieceMarks& marks) {
  std::size_t best = k_event_count;
  auto look = [&](std::uint64_t bits, std::size_t base) {
    for (; bits != 0 && best != 0; bits &= bits - 1) {
      const std::size_t at = base + static_cast<std::size_t>(__builtin_ctzll(bits));
      best = std::min(best, event_at(line.data() + at, line.size() - at));
    }
  };
  look(marks.low, 0);
  look(marks.high, 64);
  return best < k_event_count ? k_keywords[best].kind : LineKind::Other;
}

LineKind classify_event(std::string_view line) {
  std::size_t best = k_event_count;
  find_anchors(line, k_event_anchors, [&](std::size_t at) {
    const std::size_t found = event_at(line.data() + at, line.size() - at);
    if (found < best) best = found;
    return best == 0;
  });
  return best < k_event_count ? k_keywords[best].kind : LineKind::Other;
}

LineKind classify_line(std::string_view line) {
  // No keyword fits in fewer than 2 characters, so the blank test can come
  // first without changing any line's kind.
  if (is_blank_line(line)) return LineKind::BlankLine;

  const std::size_t best = first_keyword(line, k_keyword_anchors, k_keywords.size());
  if (best < k_keywords.size()) return k_keywords[best].kind;

  for (const Key& key : k_keys) {
    if (starts_with_key(line, key.text)) return key.kind;
  }
  return LineKind::Other;
}

}  // namespace tavrin
