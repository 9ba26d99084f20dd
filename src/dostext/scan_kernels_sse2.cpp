// The block kernels compiled for SSE2, the x86 baseline.
#include "dostext/kernel_forms.h"

#if defined(TAVRIN_KERNELS_X86)

#include <emmintrin.h>

#include "dostext/vector_kernels.h"

namespace tavrin::kernel_forms {

namespace {

struct Sse2 {
  using Bytes = signed char __attribute__((vector_size(16)));
  static constexpr unsigned k_bits_per_byte = 1;
  // No TZCNT in SSE2: BSF leaves its result undefined for no bit.
  static constexpr bool k_counts_zero_bits = false;
  static std::uint64_t vector_mask(Bytes hits) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(hits)));
  }
};

}  // namespace

constinit const KernelTable k_sse2 = make_table<Sse2>();

}  // namespace tavrin::kernel_forms

#endif
