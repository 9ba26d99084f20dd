#include "log/line_classifier.h"

#include <array>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

constexpr std::array<Anchor, 2> k_event_anchors = {{{'S', 7, ' '}, {'P', 6, ' '}}};

constexpr std::array<Anchor, 8> k_keyword_anchors = {{
    {'S', 7, ' '},  // "Session "
    {'P', 6, ' '},  // "Packet "
    {'*', 1, '*'},
    {'m', 8, ' '},  // "messages "
    {'d', 9, ' '},  // "duplicate "
    {'R', 8, ' '},  // "Regional "
    {'.', 1, 'Z'},  // ".ZIP"
    {'f', 6, ' '},  // "finger "
}};

template <std::size_t N>
constexpr int max_offset(const std::array<Anchor, N>& anchors) {
  int most = 0;
  for (const Anchor& a : anchors) most = a.offset > most ? a.offset : most;
  return most;
}

// Calls `hit(position)` for every position of `line` where an anchor
// stands, in increasing order, until `hit` returns true. Returns whether it
// did.
template <std::size_t N, typename Hit>
bool find_anchors(std::string_view line, const std::array<Anchor, N>& anchors, Hit&& hit) {
  const char* p = line.data();
  const std::size_t n = line.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  const std::size_t reach = 16 + static_cast<std::size_t>(max_offset(anchors));
  for (; i + reach <= n; i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i any = _mm_setzero_si128();
    for (const Anchor& a : anchors) {
      const __m128i there = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + a.offset));
      any = _mm_or_si128(any, _mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8(a.first)),
                                            _mm_cmpeq_epi8(there, _mm_set1_epi8(a.second))));
    }
    for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(any)); mask != 0;
         mask &= mask - 1) {
      if (hit(i + static_cast<std::size_t>(__builtin_ctz(mask)))) return true;
    }
  }
#endif
  for (; i < n; ++i) {
    for (const Anchor& a : anchors) {
      const std::size_t other = i + static_cast<std::size_t>(a.offset);
      if (p[i] == a.first && other < n && p[other] == a.second) {
        if (hit(i)) return true;
        break;
      }
    }
  }
  return false;
}

bool starts_with_key(std::string_view line, std::string_view key) {
  if (line.size() < key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    char c = line[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != key[i]) return false;
  }
  return true;
}

}  // namespace

bool is_blank_line(std::string_view line) { return line.size() < 2; }

bool may_hold_log_event(std::string_view line) {
  return find_anchors(line, k_event_anchors, [](std::size_t) { return true; });
}

LineKind classify_line(std::string_view line) {
  // No keyword fits in fewer than 2 characters, so the blank test can come
  // first without changing any line's kind.
  if (is_blank_line(line)) return LineKind::BlankLine;

  std::size_t best = k_keywords.size();
  find_anchors(line, k_keyword_anchors, [&](std::size_t at) {
    const std::string_view rest = line.substr(at);
    for (std::size_t k = 0; k < best; ++k) {
      const std::string_view text = k_keywords[k].text;
      if (text[0] == rest[0] && rest.starts_with(text)) {
        best = k;
        break;
      }
    }
    return best == 0;
  });
  if (best < k_keywords.size()) return k_keywords[best].kind;

  for (const Key& key : k_keys) {
    if (starts_with_key(line, key.text)) return key.kind;
  }
  return LineKind::Other;
}

}  // namespace tavrin
