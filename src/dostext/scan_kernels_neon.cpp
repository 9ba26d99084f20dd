// The block kernels compiled for NEON, the 64-bit ARM baseline.
#include "dostext/kernel_forms.h"

#if defined(TAVRIN_KERNELS_NEON)

#include <arm_neon.h>

#include "dostext/vector_kernels.h"

namespace tavrin::kernel_forms {

namespace {

// NEON has no movemask: a comparison result narrows to four bits a byte
// (shift right by 4 and narrow), and 64 bytes reduce to a bit a byte by
// weighting each byte with its bit and adding neighbours pairwise.
struct Neon {
  using Bytes = signed char __attribute__((vector_size(16)));
  static constexpr unsigned k_bits_per_byte = 4;
  // RBIT and CLZ.
  static constexpr bool k_counts_zero_bits = true;
  static std::uint64_t vector_mask(Bytes hits) {
    const uint8x8_t nibbles =
        vshrn_n_u16(vreinterpretq_u16_s8(reinterpret_cast<int8x16_t>(hits)), 4);
    return vget_lane_u64(vreinterpret_u64_u8(nibbles), 0);
  }
  static std::uint64_t word_mask(const Bytes* hits) {
    const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    auto weighed = [&](int k) { return vandq_u8(reinterpret_cast<uint8x16_t>(hits[k]), weights); };
    uint8x16_t sum =
        vpaddq_u8(vpaddq_u8(weighed(0), weighed(1)), vpaddq_u8(weighed(2), weighed(3)));
    sum = vpaddq_u8(sum, sum);
    return vgetq_lane_u64(vreinterpretq_u64_u8(sum), 0);
  }
};

}  // namespace

constinit const KernelTable k_neon = make_table<Neon>();

}  // namespace tavrin::kernel_forms

#endif
