// The block kernels compiled for AVX-512 (F, BW and VBMI2, with POPCNT),
// for the x86-64 processors that have it.
//
// A vector here is a whole 64-byte word, and a comparison gives its mask
// of 64 bits at once, so these are the form's own functions rather than
// the generic ones of vector_kernels.h, whose comparisons give vectors to
// be turned into masks: a word of the block scan is one load and one
// comparison per byte looked for (one table lookup for both CR and 0x1A),
// and CR removal is one compression (VPCOMPRESSB) per word. The last
// bytes of a copy take masked loads and stores, which touch no byte
// outside the mask.
//
// Only the functions defined below the target switch are compiled for
// AVX-512. Everything they include comes first, compiled as the rest of
// the program, so that no inline function shared with other files can be
// emitted with AVX-512 instructions.
#include "dostext/kernel_forms.h"

#if defined(TAVRIN_KERNELS_AVX512)

#include <immintrin.h>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace tavrin::kernel_forms {
namespace {

// For the checked scan: in each 16-byte lane, at place i a byte whose low
// four bits are not i, but for 0x1A at 10 and CR at 13. A byte is a CR or
// a 0x1A exactly when it equals the entry its low four bits pick (VPSHUFB);
// bytes of 0x80 and above pick 0, which they are not.
constexpr std::array<char, 64> k_special_table = [] {
  std::array<char, 64> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::size_t low = i % 16;
    table[i] = low == 10 ? '\x1A' : low == 13 ? '\r' : static_cast<char>(low ^ 1);
  }
  return table;
}();

}  // namespace
}  // namespace tavrin::kernel_forms

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vbmi2,popcnt")
#endif

namespace tavrin::kernel_forms {
namespace {

std::uint64_t bits_of(__mmask64 mask) { return _cvtmask64_u64(mask); }

std::size_t count_of(__mmask64 mask) {
  return static_cast<std::size_t>(_mm_popcnt_u64(_cvtmask64_u64(mask)));
}

// A word at a time: the bytes that are not CR are compressed to the front
// of the vector, which is stored whole (the bytes past the kept ones are
// overwritten by the next word), and the output moves on by their count.
std::size_t copy_without_cr_avx512(const char* in, const char* stop, char* out) {
  char* const start = out;
  const __m512i cr = _mm512_set1_epi8('\r');
  for (std::size_t words = static_cast<std::size_t>(stop - in) / 64; words != 0; --words) {
    const __m512i bytes = _mm512_loadu_si512(in);
    const __mmask64 keep = _mm512_cmpneq_epi8_mask(bytes, cr);
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, bytes));
    out += count_of(keep);
    in += 64;
  }
  if (in < stop) {
    // Fewer than 64 bytes: only they are read, and only the kept ones
    // written.
    const auto rest = static_cast<unsigned>(stop - in);
    const __mmask64 there = _cvtu64_mask64(~std::uint64_t{0} >> (64 - rest));
    const __m512i bytes = _mm512_maskz_loadu_epi8(there, in);
    const __mmask64 keep = _mm512_mask_cmpneq_epi8_mask(there, bytes, cr);
    const std::size_t kept = count_of(keep);
    _mm512_mask_storeu_epi8(out, _cvtu64_mask64((std::uint64_t{1} << kept) - 1),
                            _mm512_maskz_compress_epi8(keep, bytes));
    out += kept;
  }
  return static_cast<std::size_t>(out - start);
}

// The block scan for exactly N pairs, one word a step: the line feeds'
// mask, for each pair the mask of its first byte narrowing the comparison
// of its second, and, when `Checked`, the least over the block of each
// byte against its table entry (XOR), 0 only where a CR or a 0x1A was.
template <std::size_t N, bool Checked>
bool scan_avx512(const char* p, std::size_t n, std::uint64_t* newlines, std::uint64_t* marks,
                 const BytePair* pairs) {
  const __m512i newline = _mm512_set1_epi8('\n');
  const __m512i table = _mm512_loadu_si512(k_special_table.data());
  __m512i first[N > 0 ? N : 1];
  __m512i second[N > 0 ? N : 1];
  std::size_t offset[N > 0 ? N : 1];
  for (std::size_t k = 0; k < N; ++k) {
    first[k] = _mm512_set1_epi8(pairs[k].first);
    second[k] = _mm512_set1_epi8(pairs[k].second);
    offset[k] = pairs[k].offset;
  }
  __m512i least = _mm512_set1_epi8(-1);
  const std::size_t words = (n + 63) / 64;
  const char* block = p;
  for (std::size_t w = 0; w < words; ++w, block += 64) {
    const __m512i here = _mm512_loadu_si512(block);
    newlines[w] = bits_of(_mm512_cmpeq_epi8_mask(here, newline));
    if constexpr (Checked) {
      least = _mm512_min_epu8(_mm512_xor_si512(_mm512_shuffle_epi8(table, here), here), least);
    }
    __mmask64 any = 0;
    for (std::size_t k = 0; k < N; ++k) {
      const __mmask64 starts = _mm512_cmpeq_epi8_mask(here, first[k]);
      const __mmask64 hits =
          _mm512_mask_cmpeq_epi8_mask(starts, _mm512_loadu_si512(block + offset[k]), second[k]);
      any = k == 0 ? hits : _kor_mask64(any, hits);
    }
    marks[w] = bits_of(any);
  }
  return Checked && bits_of(_mm512_cmpeq_epi8_mask(least, _mm512_setzero_si512())) != 0;
}

}  // namespace
}  // namespace tavrin::kernel_forms

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace tavrin::kernel_forms {
namespace {

template <std::size_t... N>
constexpr KernelTable make_avx512_table(std::index_sequence<N...>) {
  return {copy_without_cr_avx512, {scan_avx512<N, false>...}, {scan_avx512<N, true>...}};
}

}  // namespace

constinit const KernelTable k_avx512 =
    make_avx512_table(std::make_index_sequence<k_most_vector_pairs + 1>{});

}  // namespace tavrin::kernel_forms

#endif
