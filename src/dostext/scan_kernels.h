// The block kernels under the piece reader: removing carriage returns and
// finding the line feeds and a reader's byte pairs in a whole block at once.
//
// Each kernel comes in several forms that give the same result: scalar C++,
// and vector forms for SSE2 and AVX2 on x86 and NEON on 64-bit ARM, built
// from one generic source (vector_kernels.h), and for AVX-512 on x86-64,
// with functions of its own. The best form the processor runs is chosen on
// first use; tests can choose another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tavrin {

// Byte pairs that a reader wants marked in every piece: a pair stands at a
// position when the byte there is `first` and the byte `offset` places on
// is `second`. Only positions from which `min_length` bytes remain in the
// piece are marked; `offset` is below `min_length`.
struct BytePair {
  char first;
  std::uint8_t offset;
  char second;
};

struct MarkSet {
  const BytePair* pairs;
  std::size_t count;
  std::size_t min_length;
};

enum class KernelForm { Scalar, Sse2, Avx2, Avx512, Neon };

// The forms this build holds that this processor runs, the scalar one first
// and the best last.
std::span<const KernelForm> available_kernel_forms();
// The form in use.
KernelForm kernel_form();
// Makes `form` the one used from now on; false (and no change) when it is
// not available. For tests only, while no reader runs: the program keeps
// the first-use choice.
bool select_kernel_form(KernelForm form);

// Copies [in, stop) to `out` without its carriage returns; returns the
// bytes written. `out` is in another buffer, at most as far into it as `in`
// is into its own, so that whole-vector stores stay inside it.
std::size_t copy_without_cr(const char* in, const char* stop, char* out);

// For each 64-byte word of the `n` bytes at `p` (n rounded up to a whole
// word; the bytes up to 64 + the largest pair offset past `n` are readable):
// bit j of newlines[w] is set when byte 64w + j is a line feed, bit j of
// marks[w] when a pair of `set` stands there. No marks without a set.
void scan_block(const char* p, std::size_t n, std::uint64_t* newlines, std::uint64_t* marks,
                const MarkSet* set);
// The same, and whether a carriage return or a 0x1A stands in those words,
// so that text without either is looked at once.
bool scan_block_checked(const char* p, std::size_t n, std::uint64_t* newlines, std::uint64_t* marks,
                        const MarkSet* set);

}  // namespace tavrin
