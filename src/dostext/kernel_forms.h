// The vector forms of the block kernels: for each instruction set this
// build holds, a table of the functions compiled for it, from the one
// generic source in vector_kernels.h or (AVX-512) from the form's own; and
// the scalar CR removal, which the vector forms use for what they do not
// take a vector at a time. scan_kernels.cpp chooses among the forms.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dostext/scan_kernels.h"

// Vector forms need GCC's or Clang's vector extensions. x86 has SSE2 on
// every 64-bit processor (and on 32-bit builds only where the compiler may
// use it), with AVX2 on some; 64-bit ARM always has NEON, whose lane order
// the forms take to be little-endian.
#if defined(__GNUC__) && (defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__)))
#define TAVRIN_KERNELS_X86 1
#elif defined(__GNUC__) && defined(__aarch64__) && defined(__ARM_NEON) && \
    defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define TAVRIN_KERNELS_NEON 1
#endif
// AVX-512 on x86-64 only, and not where the build leaves it out: a build
// that cannot keep 64-byte vectors safely on the stack (GCC for 64-bit
// Windows, which does not align the stack for them) defines
// TAVRIN_WITHOUT_AVX512.
#if defined(TAVRIN_KERNELS_X86) && defined(__x86_64__) && !defined(TAVRIN_WITHOUT_AVX512)
#define TAVRIN_KERNELS_AVX512 1
#endif

namespace tavrin::kernel_forms {

using CopyFunction = std::size_t (*)(const char* in, const char* stop, char* out);
// The block scan for a fixed number of pairs, so that each comparison value
// stays in a register; the checked form also tells whether a CR or a 0x1A
// is there, the other says false.
using ScanFunction = bool (*)(const char* p, std::size_t n, std::uint64_t* newlines,
                              std::uint64_t* marks, const BytePair* pairs);

// The most pairs a vector scan takes; sets of more take the scalar form.
inline constexpr std::size_t k_most_vector_pairs = 4;

// The kernels of one vector form.
struct KernelTable {
  CopyFunction copy_without_cr;
  ScanFunction scan[k_most_vector_pairs + 1];  // by the number of pairs
  ScanFunction scan_checked[k_most_vector_pairs + 1];
};

#if defined(TAVRIN_KERNELS_X86)
extern const KernelTable k_sse2;
extern const KernelTable k_avx2;  // only for processors that report AVX2, POPCNT and BMI1
#endif
#if defined(TAVRIN_KERNELS_AVX512)
// Only for processors that report AVX-512 F, BW and VBMI2, and POPCNT.
extern const KernelTable k_avx512;
#endif
#if defined(TAVRIN_KERNELS_NEON)
extern const KernelTable k_neon;
#endif

// The scalar form of copy_without_cr. Inline here, ahead of any file's
// switch to another instruction set, so that every copy is compiled for the
// baseline.
inline std::size_t copy_without_cr_scalar(const char* in, const char* stop, char* out) {
  char* const start = out;
  for (; in < stop; ++in) {
    if (*in != '\r') *out++ = *in;
  }
  return static_cast<std::size_t>(out - start);
}

}  // namespace tavrin::kernel_forms
