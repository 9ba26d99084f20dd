#include "log/dos_text.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TAVRIN_X86 1
#endif

namespace tavrin {

namespace {

// Room behind the text, so that the loads of the block scan (64 bytes and
// a pair's offset) stay inside the buffer.
constexpr std::size_t k_padding = 64 + k_piece_length + 16;

#if defined(TAVRIN_X86)
const bool k_cpu_has_avx2 = __builtin_cpu_supports("avx2");
#endif

std::size_t bitmap_words(std::size_t bytes) { return bytes / 64 + 4; }

// Copies [in, stop) to `out` without its carriage returns; returns the
// bytes written. `out` is in another buffer, at most as far into it as `in`
// is into its own, so that whole-vector stores stay inside it.
std::size_t copy_without_cr_scalar(const char* in, const char* stop, char* out) {
  char* const start = out;
  for (; in < stop; ++in) {
    if (*in != '\r') *out++ = *in;
  }
  return static_cast<std::size_t>(out - start);
}

#if defined(TAVRIN_X86)
// Whole vectors at a fixed stride, so that the only value carried from one
// step to the next is the output position. A vector with one CR (the usual
// case: the CR of a CR LF) is stored twice, the bytes before the CR, then
// those after it, one place earlier; bytes stored past the kept ones are
// overwritten by the next step. Vectors with more CRs go byte by byte.
__attribute__((target("avx2,popcnt"))) std::size_t copy_without_cr_avx2(const char* in,
                                                                         const char* stop,
                                                                         char* out) {
  char* const start = out;
  const __m256i cr = _mm256_set1_epi8('\r');
  while (stop - in >= 65) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, cr)));
    if ((mask & (mask - 1)) != 0) {
      out += copy_without_cr_scalar(in, in + 32, out);
      in += 32;
      continue;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
    const auto keep = static_cast<std::size_t>(__builtin_ctzll(mask | (std::uint64_t{1} << 32)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + keep),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + keep + 1)));
    out += 32 - __builtin_popcount(mask);
    in += 32;
  }
  return static_cast<std::size_t>(out - start) + copy_without_cr_scalar(in, stop, out);
}

std::size_t copy_without_cr_sse2(const char* in, const char* stop, char* out) {
  char* const start = out;
  const __m128i cr = _mm_set1_epi8('\r');
  while (stop - in >= 33) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)));
    if ((mask & (mask - 1)) != 0) {
      out += copy_without_cr_scalar(in, in + 16, out);
      in += 16;
      continue;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    const auto keep = static_cast<std::size_t>(__builtin_ctz(mask | (1u << 16)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + keep),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + keep + 1)));
    out += 16 - (mask != 0 ? 1 : 0);
    in += 16;
  }
  return static_cast<std::size_t>(out - start) + copy_without_cr_scalar(in, stop, out);
}
#endif

std::size_t copy_without_cr(const char* in, const char* stop, char* out) {
#if defined(TAVRIN_X86)
  return k_cpu_has_avx2 ? copy_without_cr_avx2(in, stop, out) : copy_without_cr_sse2(in, stop, out);
#else
  return copy_without_cr_scalar(in, stop, out);
#endif
}

// Clears the bits from `from` on that a piece can look at: the pieces of a
// text that ends at `end` read no further than two words past the word of
// `end`. Clearing no more keeps a fill after a short read (a pipe) cheap.
void clear_from(std::vector<std::uint64_t>& bits, std::size_t from, std::size_t end) {
  const std::size_t w = from >> 6;
  bits[w] &= (std::uint64_t{1} << (from & 63)) - 1;
  const std::size_t stop = std::min(bits.size(), (end >> 6) + 4);
  std::fill(bits.begin() + static_cast<std::ptrdiff_t>(w) + 1,
            bits.begin() + static_cast<std::ptrdiff_t>(stop), 0);
}

#if defined(TAVRIN_X86)

// The block scan for exactly N pairs, so that the compiler keeps every
// comparison value in a register: one pass over the block gives the line
// feeds and the marks.
template <std::size_t N>
__attribute__((target("avx2"))) void index_avx2(const char* p, std::size_t n,
                                                std::uint64_t* newlines, std::uint64_t* marks,
                                                const BytePair* pairs) {
  const __m256i newline = _mm256_set1_epi8('\n');
  __m256i first[N > 0 ? N : 1];
  __m256i second[N > 0 ? N : 1];
  std::size_t offset[N > 0 ? N : 1];
  for (std::size_t k = 0; k < N; ++k) {
    first[k] = _mm256_set1_epi8(pairs[k].first);
    second[k] = _mm256_set1_epi8(pairs[k].second);
    offset[k] = pairs[k].offset;
  }
  for (std::size_t i = 0; i < n; i += 64) {
    std::uint64_t nl = 0;
    std::uint64_t mk = 0;
    for (unsigned half = 0; half < 2; ++half) {
      const char* q = p + i + 32 * half;
      const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
      const auto nl_half = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(here, newline)));
      nl |= std::uint64_t{nl_half} << (32 * half);
      if constexpr (N > 0) {
        __m256i any = _mm256_setzero_si256();
        for (std::size_t k = 0; k < N; ++k) {
          const __m256i there = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + offset[k]));
          any = _mm256_or_si256(any, _mm256_and_si256(_mm256_cmpeq_epi8(here, first[k]),
                                                      _mm256_cmpeq_epi8(there, second[k])));
        }
        const auto mk_half = static_cast<std::uint32_t>(_mm256_movemask_epi8(any));
        mk |= std::uint64_t{mk_half} << (32 * half);
      }
    }
    newlines[i / 64] = nl;
    marks[i / 64] = mk;
  }
}

template <std::size_t N>
void index_sse2(const char* p, std::size_t n, std::uint64_t* newlines, std::uint64_t* marks,
                const BytePair* pairs) {
  const __m128i newline = _mm_set1_epi8('\n');
  __m128i first[N > 0 ? N : 1];
  __m128i second[N > 0 ? N : 1];
  std::size_t offset[N > 0 ? N : 1];
  for (std::size_t k = 0; k < N; ++k) {
    first[k] = _mm_set1_epi8(pairs[k].first);
    second[k] = _mm_set1_epi8(pairs[k].second);
    offset[k] = pairs[k].offset;
  }
  for (std::size_t i = 0; i < n; i += 64) {
    std::uint64_t nl = 0;
    std::uint64_t mk = 0;
    for (unsigned quarter = 0; quarter < 4; ++quarter) {
      const char* q = p + i + 16 * quarter;
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      const auto nl_part = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, newline)));
      nl |= std::uint64_t{nl_part} << (16 * quarter);
      if constexpr (N > 0) {
        __m128i any = _mm_setzero_si128();
        for (std::size_t k = 0; k < N; ++k) {
          const __m128i there = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + offset[k]));
          any = _mm_or_si128(any, _mm_and_si128(_mm_cmpeq_epi8(here, first[k]),
                                                _mm_cmpeq_epi8(there, second[k])));
        }
        const auto mk_part = static_cast<std::uint32_t>(_mm_movemask_epi8(any));
        mk |= std::uint64_t{mk_part} << (16 * quarter);
      }
    }
    newlines[i / 64] = nl;
    marks[i / 64] = mk;
  }
}

using IndexFunction = void (*)(const char*, std::size_t, std::uint64_t*, std::uint64_t*,
                               const BytePair*);

// The scan for a set of pairs; null when the set has more pairs than the
// specialised forms take.
IndexFunction index_function(std::size_t pairs) {
  static constexpr IndexFunction k_avx2[] = {index_avx2<0>, index_avx2<1>, index_avx2<2>,
                                             index_avx2<3>, index_avx2<4>};
  static constexpr IndexFunction k_sse2[] = {index_sse2<0>, index_sse2<1>, index_sse2<2>,
                                             index_sse2<3>, index_sse2<4>};
  if (pairs >= std::size(k_avx2)) return nullptr;
  return k_cpu_has_avx2 ? k_avx2[pairs] : k_sse2[pairs];
}
#endif

void index_scalar(const char* p, std::size_t n, std::uint64_t* newlines, std::uint64_t* marks,
                  const MarkSet* set) {
  for (std::size_t i = 0; i < n; i += 64) {
    std::uint64_t nl = 0;
    std::uint64_t mk = 0;
    for (std::size_t j = 0; j < 64; ++j) {
      const char c = p[i + j];
      if (c == '\n') nl |= std::uint64_t{1} << j;
      for (std::size_t k = 0; set != nullptr && k < set->count; ++k) {
        const BytePair& pair = set->pairs[k];
        if (c == pair.first && p[i + j + pair.offset] == pair.second) mk |= std::uint64_t{1} << j;
      }
    }
    newlines[i / 64] = nl;
    marks[i / 64] = mk;
  }
}

}  // namespace

std::size_t MemorySource::read(char* buffer, std::size_t size) {
  const std::size_t n = std::min({size, chunk_, bytes_.size()});
  std::memcpy(buffer, bytes_.data(), n);
  bytes_.remove_prefix(n);
  return n;
}

PieceReader::PieceReader(ByteSource& source, std::size_t block_size, const MarkSet* marks)
    : source_(source),
      block_size_(std::max<std::size_t>(block_size, 1)),
      marks_(marks),
      buffer_(block_size_ + k_piece_length + k_padding),
      newline_bits_(bitmap_words(buffer_.size())),
      mark_bits_(bitmap_words(buffer_.size())) {}

bool PieceReader::next(std::string_view& piece) {
  PieceMarks ignored;
  return next(piece, ignored);
}

bool PieceReader::next_slow(std::string_view& piece, PieceMarks& marks) {
  for (;;) {
    const std::size_t available = end_ - begin_;
    const std::size_t window = std::min(available, k_piece_length);
    const PieceMarks newlines = window_at(newline_bits_.data());
    std::size_t length = 0;
    if (newlines.low != 0) {
      length = static_cast<std::size_t>(__builtin_ctzll(newlines.low)) + 1;
    } else if (newlines.high != 0) {
      length = 64 + static_cast<std::size_t>(__builtin_ctzll(newlines.high)) + 1;
    }
    if (length == 0 || length > window) {
      if (available >= k_piece_length || (at_end_ && available > 0)) {
        length = window;
      } else {
        if (!at_end_) fill();
        if (at_end_ && end_ == begin_) return false;
        continue;
      }
    }
    take(length, piece, marks);
    return true;
  }
}

bool PieceReader::fill() {
  // Keep the unfinished piece (fewer than 80 bytes) at the front.
  const std::size_t kept = end_ - begin_;
  std::memmove(buffer_.data(), buffer_.data() + begin_, kept);
  begin_ = 0;
  end_ = kept;

  char* fresh = buffer_.data() + end_;
  std::size_t n = source_.read(fresh, block_size_);
  if (n == 0) {
    at_end_ = true;
    index();
    return false;
  }
  if (const void* eof = std::memchr(fresh, '\x1A', n)) {
    n = static_cast<std::size_t>(static_cast<const char*>(eof) - fresh);
    at_end_ = true;
  }
  // Drop carriage returns: a text with LF line ends has none and costs one
  // memchr per block; CR LF text is copied without them into the spare
  // buffer, which then takes the place of this one.
  if (const void* cr = std::memchr(fresh, '\r', n)) {
    const auto before = static_cast<std::size_t>(static_cast<const char*>(cr) - buffer_.data());
    spare_.resize(buffer_.size());
    std::memcpy(spare_.data(), buffer_.data(), before);
    const std::size_t rest = copy_without_cr(buffer_.data() + before + 1, fresh + n, spare_.data() + before);
    buffer_.swap(spare_);
    end_ = before + rest;
  } else {
    end_ += n;
  }
  index();
  return true;
}

void PieceReader::index() {
  const char* p = buffer_.data();
  std::uint64_t* newlines = newline_bits_.data();
  std::uint64_t* marks = mark_bits_.data();
#if defined(TAVRIN_X86)
  if (const IndexFunction scan = index_function(marks_ != nullptr ? marks_->count : 0)) {
    scan(p, end_, newlines, marks, marks_ != nullptr ? marks_->pairs : nullptr);
  } else {
    index_scalar(p, end_, newlines, marks, marks_);
  }
#else
  index_scalar(p, end_, newlines, marks, marks_);
#endif
  // Bytes past the text are stale: nothing there is a line feed, and a pair
  // whose second byte lies past the text is unknown, which no piece asks
  // about since its marks end min_length before its end.
  clear_from(newline_bits_, end_, end_);
  std::size_t reach = 0;
  for (std::size_t k = 0; marks_ != nullptr && k < marks_->count; ++k) {
    reach = std::max<std::size_t>(reach, marks_->pairs[k].offset);
  }
  clear_from(mark_bits_, end_ > reach ? end_ - reach : 0, end_);
}

}  // namespace tavrin
