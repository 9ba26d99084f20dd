/*
 * Removes carriage returns from text and finds line feeds and marked byte pairs in blocks, in a
 * scalar form and, on x86, in SSE2 and AVX2 forms. At program start the last form this machine
 * supports goes into g_form, which copy_without_cr and scan_block consult when called. The copy
 * handles whole vectors and leaves the tail to the scalar loop. The scan writes one 64-bit word of
 * line feeds and one of marks per 64 bytes, lowest bit first; its vector forms are templates on
 * the number of pairs, and bigger sets take the scalar loop.
 */
#include "platform/scan_kernels.h"

#include <array>
#include <bit>

#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
#include <immintrin.h>
// On 32-bit x86 this needs SSE2 enabled for the whole build, because the SSE2 functions carry no
// target attribute of their own.
#define TAVRIN_X86 1
#endif

namespace tavrin {

namespace {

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
  // The second load below starts at in + keep + 1, with keep at most 32, and so can reach byte 64:
  // 65 bytes must remain, not 32.
  while (stop - in >= 65) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, cr)));
    // Clearing the lowest set bit leaves something only when the vector holds two or more CRs.
    if ((mask & (mask - 1)) != 0) {
      out += copy_without_cr_scalar(in, in + 32, out);
      in += 32;
      continue;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
    // The extra bit 32 makes keep 32 when there is no CR. With a CR at byte 5, keep is 5: bytes 6
    // to 31 land at out + 5 and out moves on by 31. With none, out moves by 32 and the second
    // store is wholly surplus.
    const auto keep = static_cast<std::size_t>(std::countr_zero(mask | (std::uint64_t{1} << 32)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + keep),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + keep + 1)));
    out += 32 - std::popcount(mask);
    in += 32;
  }
  // Fewer than 65 bytes are left for the scalar loop. Surplus from the last vector store may
  // remain after the returned length, so only that many bytes of the output count.
  return static_cast<std::size_t>(out - start) + copy_without_cr_scalar(in, stop, out);
}

// The same scheme with 16-byte vectors: keep is at most 16, so the second load reaches byte 32 and
// 33 bytes must remain.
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
    const auto keep = static_cast<std::size_t>(std::countr_zero(mask | (1u << 16)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + keep),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + keep + 1)));
    // At most one bit of the mask is set here, so a test does for a bit count and the popcnt
    // instruction is not needed.
    out += 16 - (mask != 0 ? 1 : 0);
    in += 16;
  }
  return static_cast<std::size_t>(out - start) + copy_without_cr_scalar(in, stop, out);
}
#endif

#if defined(TAVRIN_X86)

// The block scan for exactly N pairs, so that the compiler keeps every
// comparison value in a register: one pass over the block gives the line
// feeds and the marks.
template <std::size_t N>
__attribute__((target("avx2"))) void index_avx2(const char* p, std::size_t n,
                                                std::uint64_t* newlines, std::uint64_t* marks,
                                                const BytePair* pairs) {
  const __m256i newline = _mm256_set1_epi8('\n');
  // An array of length zero is not valid C++, so the form without pairs keeps one unused element.
  __m256i first[N > 0 ? N : 1];
  __m256i second[N > 0 ? N : 1];
  std::size_t offset[N > 0 ? N : 1];
  for (std::size_t k = 0; k < N; ++k) {
    first[k] = _mm256_set1_epi8(pairs[k].first);
    second[k] = _mm256_set1_epi8(pairs[k].second);
    offset[k] = pairs[k].offset;
  }
  // Steps are whole, so n has to be a multiple of 64; a remainder would still be read and written
  // as a full step. With pairs, the loads also run past the block by up to the largest offset, and
  // those bytes must be readable.
  for (std::size_t i = 0; i < n; i += 64) {
    std::uint64_t nl = 0;
    std::uint64_t mk = 0;
    for (unsigned half = 0; half < 2; ++half) {
      const char* q = p + i + 32 * half;
      const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
      // The cast to 32 unsigned bits comes before widening: a negative int from movemask, when
      // byte 31 matches, would otherwise spread ones over the other half's bits.
      const auto nl_half = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(here, newline)));
      nl |= std::uint64_t{nl_half} << (32 * half);
      if constexpr (N > 0) {
        __m256i any = _mm256_setzero_si256();
        for (std::size_t k = 0; k < N; ++k) {
          const __m256i there = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + offset[k]));
          // Bit j survives only when byte j equals the pair's first value and the byte `offset`
          // further on equals its second. The pairs are then joined, so a mark does not tell which
          // pair matched.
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

// Like the AVX2 scan, but each 64-bit word is put together from four 16-bit masks, the first in
// the lowest bits.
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
IndexFunction index_function(KernelForm form, std::size_t pairs) {
  static constexpr IndexFunction k_avx2[] = {index_avx2<0>, index_avx2<1>, index_avx2<2>,
                                             index_avx2<3>, index_avx2<4>};
  static constexpr IndexFunction k_sse2[] = {index_sse2<0>, index_sse2<1>, index_sse2<2>,
                                             index_sse2<3>, index_sse2<4>};
  // The tables are indexed by pair count, 0 to 4, and must stay equally long, since this one check
  // guards both.
  if (pairs >= std::size(k_avx2)) return nullptr;
  return form == KernelForm::Avx2 ? k_avx2[pairs] : k_sse2[pairs];
}
#endif

// Gives the same words as the vector forms for any number of pairs. A line feed at p[70] sets bit
// 6 of newlines[1]. A null set leaves the marks zero.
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
        // The byte at the offset is read only after the first one matched, so this form may touch
        // less memory past the block than the vector forms.
        if (c == pair.first && p[i + j + pair.offset] == pair.second) mk |= std::uint64_t{1} << j;
      }
    }
    newlines[i / 64] = nl;
    marks[i / 64] = mk;
  }
}


#if defined(TAVRIN_X86)
constexpr std::array k_sse2_forms = {KernelForm::Scalar, KernelForm::Sse2};
// Ordered from plainest to best, because the default form is taken from the back.
constexpr std::array k_avx2_forms = {KernelForm::Scalar, KernelForm::Sse2, KernelForm::Avx2};
#else
constexpr std::array k_plain_forms = {KernelForm::Scalar};
#endif

std::span<const KernelForm> forms_of_this_machine() {
#if defined(TAVRIN_X86)
  // Both features are checked because the AVX2 copy is compiled to use popcnt as well.
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) return k_avx2_forms;
  return k_sse2_forms;
#else
  return k_plain_forms;
#endif
}

// Has to stay above g_form: variables of one file are initialised in order of definition, and
// g_form reads this span.
const std::span<const KernelForm> k_available = forms_of_this_machine();
KernelForm g_form = k_available.back();  // the best; changed only by tests

}  // namespace

std::span<const KernelForm> available_kernel_forms() { return k_available; }

KernelForm kernel_form() { return g_form; }

// A form this machine lacks is refused and the current one stays. g_form is a plain variable
// without a lock, so no other thread may be copying or scanning meanwhile.
bool select_kernel_form(KernelForm form) {
  for (const KernelForm f : k_available) {
    if (f == form) {
      g_form = form;
      return true;
    }
  }
  return false;
}

std::size_t copy_without_cr(const char* in, const char* stop, char* out) {
  switch (g_form) {
#if defined(TAVRIN_X86)
    case KernelForm::Avx2:
      return copy_without_cr_avx2(in, stop, out);
    case KernelForm::Sse2:
      return copy_without_cr_sse2(in, stop, out);
#endif
    default:
      return copy_without_cr_scalar(in, stop, out);
  }
}

void scan_block(const char* p, std::size_t n, std::uint64_t* newlines, std::uint64_t* marks,
                const MarkSet* set) {
#if defined(TAVRIN_X86)
  if (g_form != KernelForm::Scalar) {
    // A null set counts as zero pairs and picks the form that only looks for line feeds. Five
    // pairs or more give no function, and control falls through to the scalar scan.
    if (const IndexFunction scan = index_function(g_form, set != nullptr ? set->count : 0)) {
      return scan(p, n, newlines, marks, set != nullptr ? set->pairs : nullptr);
    }
  }
#endif
  index_scalar(p, n, newlines, marks, set);
}

}  // namespace tavrin
