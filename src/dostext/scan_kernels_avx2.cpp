// The block kernels compiled for AVX2, for the x86 processors that have it.
//
// Only the functions defined below the target switch are compiled for AVX2
// (with BMI1, which every processor with AVX2 has, for TZCNT and BLSR):
// the generic kernels and the movemask. Everything they include comes
// first, compiled as the rest of the program, so that no inline function
// shared with other files can be emitted with AVX2 instructions.
#include "dostext/kernel_forms.h"

#if defined(TAVRIN_KERNELS_X86)

#include <immintrin.h>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi")
#endif

#include "dostext/vector_kernels.h"

namespace tavrin::kernel_forms {
namespace {

struct Avx2 {
  using Bytes = signed char __attribute__((vector_size(32)));
  static constexpr unsigned k_bits_per_byte = 1;
  // TZCNT (BMI1).
  static constexpr bool k_counts_zero_bits = true;
  static std::uint64_t vector_mask(Bytes hits) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(reinterpret_cast<__m256i>(hits)));
  }
};

}  // namespace
}  // namespace tavrin::kernel_forms

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace tavrin::kernel_forms {

constinit const KernelTable k_avx2 = make_table<Avx2>();

}  // namespace tavrin::kernel_forms

#endif
