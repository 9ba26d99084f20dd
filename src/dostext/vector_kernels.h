// The vector forms of the block kernels, written once with GCC's and Clang's
// vector extensions and compiled for each instruction set by the file of
// that set (scan_kernels_sse2.cpp, _avx2.cpp, _neon.cpp), which describes
// its form in a type:
//
//   using Bytes = signed char __attribute__((vector_size(W)));  W = 16 or 32
//   static constexpr unsigned k_bits_per_byte;  1, or 4 for a nibble mask
//   static std::uint64_t vector_mask(Bytes hits);
//       k_bits_per_byte bits per byte of one comparison result (bytes of 0
//       or -1), the first byte lowest;
//   static std::uint64_t word_mask(const Bytes* hits);
//       only where k_bits_per_byte is not 1: the 64 / W results of a 64-byte
//       word, one bit per byte;
//   static constexpr bool k_counts_zero_bits;
//       whether std::countr_zero(0) takes no branch (TZCNT, or RBIT and CLZ).
//
// Everything here has internal linkage, so that each including file holds
// its own copy, compiled for its own instruction set.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "dostext/kernel_forms.h"

namespace tavrin::kernel_forms {
namespace {

template <typename V>
V load(const char* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename V>
void store(char* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

template <typename V>
V splat(char c) {
  return V{} + static_cast<signed char>(c);
}

// One bit per byte for the 64-byte word whose comparison results are `hits`.
template <typename Form>
std::uint64_t word_mask(const typename Form::Bytes* hits) {
  if constexpr (Form::k_bits_per_byte == 1) {
    constexpr std::size_t width = sizeof(typename Form::Bytes);
    std::uint64_t bits = 0;
#pragma GCC unroll 4
    for (std::size_t k = 0; k < 64 / width; ++k) bits |= Form::vector_mask(hits[k]) << (width * k);
    return bits;
  } else {
    return Form::word_mask(hits);
  }
}

// Whole vectors at a fixed stride, so that the only value carried from one
// step to the next is the output position. A step with one CR (the usual
// case: the CR of a CR LF) is stored twice, the bytes before the CR, then
// those after it, one place earlier; bytes stored past the kept ones are
// overwritten by the next step. Each further CR (a blank CR LF line after
// another line end) takes one more store, of the bytes after it, one more
// place earlier. Steps of 64 bytes first, whose CRs are one word of bits,
// so that a CR LF line (about one CR in 64 bytes) costs one step; then
// steps of one vector; the last bytes go byte by byte.
template <typename Form>
std::size_t copy_without_cr(const char* in, const char* stop, char* out) {
  using Bytes = typename Form::Bytes;
  constexpr std::size_t width = sizeof(Bytes);
  constexpr unsigned per_byte = Form::k_bits_per_byte;
  constexpr std::uint64_t byte_bits = (std::uint64_t{1} << per_byte) - 1;
  // The bit after the mask, so that a vector without CR keeps `width`
  // bytes; countr_zero gives 64 for a mask of all 64 bits.
  constexpr std::uint64_t past_end =
      width * per_byte < 64 ? std::uint64_t{1} << (width * per_byte % 64) : 0;
  char* const start = out;
  const Bytes cr = splat<Bytes>('\r');
  // A 64-byte step reads up to 128 bytes on: the second store's 64 bytes
  // start at most 65 on (64 when no CR is there, which stores them past
  // the kept bytes, or 63, which stores the last byte again).
  constexpr std::size_t parts = 64 / width;
  if (stop - in > 128) {
    const char* const last = stop - 128;
    do {
      Bytes bytes[parts];
      Bytes hits[parts];
#pragma GCC unroll 4
      for (std::size_t j = 0; j < parts; ++j) {
        bytes[j] = load<Bytes>(in + width * j);
        hits[j] = bytes[j] == cr;
      }
      const std::uint64_t mask = word_mask<Form>(hits);
#pragma GCC unroll 4
      for (std::size_t j = 0; j < parts; ++j) store(out + width * j, bytes[j]);
      // No branch on whether there is a CR, as below. Where counting the
      // zero bits of 0 would take one, the count stops at a bit set at the
      // last byte, and a step without CR stores its bytes from there again
      // in their own places.
      std::size_t keep;
      std::size_t skip = 1;
      if constexpr (Form::k_counts_zero_bits) {
        keep = static_cast<unsigned>(std::countr_zero(mask));
      } else {
        keep = static_cast<unsigned>(std::countr_zero(mask | std::uint64_t{1} << 63));
        skip = static_cast<std::size_t>(mask != 0);
      }
#pragma GCC unroll 4
      for (std::size_t j = 0; j < parts; ++j) {
        store(out + keep + width * j, load<Bytes>(in + keep + skip + width * j));
      }
      // Each further CR moves the bytes after it one more place back.
      char* back = out;
      for (std::uint64_t rest = mask & (mask - 1); rest != 0; rest &= rest - 1) {
        const std::size_t at = static_cast<unsigned>(std::countr_zero(rest));
        --back;
#pragma GCC unroll 4
        for (std::size_t j = 0; j < parts; ++j) {
          store(back + at + width * j, load<Bytes>(in + at + 1 + width * j));
        }
      }
      out = back + 64 - static_cast<std::size_t>(mask != 0);
      in += 64;
    } while (in < last);
  }
  // The second store reads up to 2 * width + 1 bytes on: vectors start
  // before `last`.
  if (stop - in > static_cast<std::ptrdiff_t>(2 * width)) {
    const char* const last = stop - 2 * width;
    do {
      const Bytes bytes = load<Bytes>(in);
      const std::uint64_t mask = Form::vector_mask(bytes == cr);
      const std::uint64_t lowest = mask & (~mask + 1);
      // No branch on whether there is a CR: with one in a third of the
      // vectors of CR LF text, it would be mispredicted often.
      store(out, bytes);
      const std::size_t keep = static_cast<unsigned>(std::countr_zero(mask | past_end)) / per_byte;
      store(out + keep, load<Bytes>(in + keep + 1));
      std::size_t removed = static_cast<std::size_t>(mask != 0);
      for (std::uint64_t rest = mask & ~(lowest * byte_bits); rest != 0; ++removed) {
        const std::size_t at = static_cast<unsigned>(std::countr_zero(rest)) / per_byte;
        store(out + at - removed, load<Bytes>(in + at + 1));
        rest &= ~(byte_bits << (at * per_byte));
      }
      out += width - removed;
      in += width;
    } while (in < last);
  }
  return static_cast<std::size_t>(out - start) + copy_without_cr_scalar(in, stop, out);
}

// The block scan for exactly N pairs: one pass over the block gives the
// line feeds, the marks and, when `Checked`, whether a CR or a 0x1A is
// there, 64 bytes a step.
template <typename Form, std::size_t N, bool Checked>
bool scan(const char* p, std::size_t n, std::uint64_t* newlines, std::uint64_t* marks,
          const BytePair* pairs) {
  using Bytes = typename Form::Bytes;
  constexpr std::size_t width = sizeof(Bytes);
  constexpr std::size_t parts = 64 / width;
  const Bytes newline = splat<Bytes>('\n');
  const Bytes cr = splat<Bytes>('\r');
  const Bytes end_mark = splat<Bytes>('\x1A');
  Bytes special = {};
  Bytes first[N > 0 ? N : 1];
  Bytes second[N > 0 ? N : 1];
  std::size_t offset[N > 0 ? N : 1];
  for (std::size_t k = 0; k < N; ++k) {
    first[k] = splat<Bytes>(pairs[k].first);
    second[k] = splat<Bytes>(pairs[k].second);
    offset[k] = pairs[k].offset;
  }
  const std::size_t words = (n + 63) / 64;
  const char* block = p;
  for (std::size_t w = 0; w < words; ++w, block += 64) {
    Bytes newline_hits[parts];
    Bytes mark_hits[parts];
    // Unrolled, so that the parts stay in registers.
#pragma GCC unroll 4
    for (std::size_t j = 0; j < parts; ++j) {
      const char* q = block + width * j;
      const Bytes here = load<Bytes>(q);
      newline_hits[j] = here == newline;
      if constexpr (Checked) special |= (here == cr) | (here == end_mark);
      Bytes any = {};
      for (std::size_t k = 0; k < N; ++k) {
        any |= (here == first[k]) & (load<Bytes>(q + offset[k]) == second[k]);
      }
      mark_hits[j] = any;
    }
    newlines[w] = word_mask<Form>(newline_hits);
    marks[w] = N > 0 ? word_mask<Form>(mark_hits) : 0;
  }
  return Checked && Form::vector_mask(special) != 0;
}

template <typename Form, std::size_t... N>
constexpr KernelTable make_table(std::index_sequence<N...>) {
  return {copy_without_cr<Form>, {scan<Form, N, false>...}, {scan<Form, N, true>...}};
}

// The table of the kernels compiled for `Form`.
template <typename Form>
constexpr KernelTable make_table() {
  return make_table<Form>(std::make_index_sequence<k_most_vector_pairs + 1>{});
}

}  // namespace
}  // namespace tavrin::kernel_forms
