#include "dostext/scan_kernels.h"

#include <array>

#include "dostext/kernel_forms.h"

namespace tavrin {

namespace {

bool scan_block_scalar(const char* p, std::size_t n, std::uint64_t* newlines, std::uint64_t* marks,
                       const MarkSet* set, bool checked) {
  bool special = false;
  for (std::size_t i = 0; i < n; i += 64) {
    std::uint64_t nl = 0;
    std::uint64_t mk = 0;
    for (std::size_t j = 0; j < 64; ++j) {
      const char c = p[i + j];
      if (c == '\n') nl |= std::uint64_t{1} << j;
      special = special || (checked && (c == '\r' || c == '\x1A'));
      for (std::size_t k = 0; set != nullptr && k < set->count; ++k) {
        const BytePair& pair = set->pairs[k];
        if (c == pair.first && p[i + j + pair.offset] == pair.second) mk |= std::uint64_t{1} << j;
      }
    }
    newlines[i / 64] = nl;
    marks[i / 64] = mk;
  }
  return special;
}

#if defined(TAVRIN_KERNELS_X86)
constexpr std::array k_sse2_forms = {KernelForm::Scalar, KernelForm::Sse2};
constexpr std::array k_avx2_forms = {KernelForm::Scalar, KernelForm::Sse2, KernelForm::Avx2};
#if defined(TAVRIN_KERNELS_AVX512)
constexpr std::array k_avx512_forms = {KernelForm::Scalar, KernelForm::Sse2, KernelForm::Avx2,
                                       KernelForm::Avx512};
#endif
#elif defined(TAVRIN_KERNELS_NEON)
constexpr std::array k_neon_forms = {KernelForm::Scalar, KernelForm::Neon};
#else
constexpr std::array k_scalar_forms = {KernelForm::Scalar};
#endif

std::span<const KernelForm> forms_of_this_machine() {
#if defined(TAVRIN_KERNELS_X86)
  // The compilers' AVX2 target includes POPCNT, and the AVX2 kernels are
  // compiled for BMI1 too: every processor with AVX2 has both, but all
  // three are asked for.
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
      __builtin_cpu_supports("bmi")) {
#if defined(TAVRIN_KERNELS_AVX512)
    // Every extension the AVX-512 kernels are compiled for; the test also
    // asks whether the system saves the 64-byte registers.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi2")) {
      return k_avx512_forms;
    }
#endif
    return k_avx2_forms;
  }
  return k_sse2_forms;
#elif defined(TAVRIN_KERNELS_NEON)
  return k_neon_forms;
#else
  return k_scalar_forms;
#endif
}

// The kernels of a vector form; null for the scalar one.
const kernel_forms::KernelTable* table_of(KernelForm form) {
  switch (form) {
#if defined(TAVRIN_KERNELS_X86)
    case KernelForm::Sse2:
      return &kernel_forms::k_sse2;
    case KernelForm::Avx2:
      return &kernel_forms::k_avx2;
#endif
#if defined(TAVRIN_KERNELS_AVX512)
    case KernelForm::Avx512:
      return &kernel_forms::k_avx512;
#endif
#if defined(TAVRIN_KERNELS_NEON)
    case KernelForm::Neon:
      return &kernel_forms::k_neon;
#endif
    default:
      return nullptr;
  }
}

// The kernels in use, behind this one pointer (null: the scalar form). It is
// set on first use to the best form this processor runs, and the program
// never changes it. The one other writer is select_kernel_form(), which only
// the tests call, between checks and with no reader running, to run a check
// with each form: a narrow override kept because every form must be
// checked on the machine that runs it, in the same test program.
const kernel_forms::KernelTable*& active_table() {
  static const kernel_forms::KernelTable* table = table_of(forms_of_this_machine().back());
  return table;
}

}  // namespace

std::span<const KernelForm> available_kernel_forms() { return forms_of_this_machine(); }

KernelForm kernel_form() {
  const kernel_forms::KernelTable* const table = active_table();
  for (const KernelForm form : forms_of_this_machine()) {
    if (table_of(form) == table) return form;
  }
  return KernelForm::Scalar;
}

bool select_kernel_form(KernelForm form) {
  for (const KernelForm f : forms_of_this_machine()) {
    if (f == form) {
      active_table() = table_of(form);
      return true;
    }
  }
  return false;
}

std::size_t copy_without_cr(const char* in, const char* stop, char* out) {
  if (const kernel_forms::KernelTable* const table = active_table(); table != nullptr) {
    return table->copy_without_cr(in, stop, out);
  }
  return kernel_forms::copy_without_cr_scalar(in, stop, out);
}

namespace {

bool scan_with(bool checked, const char* p, std::size_t n, std::uint64_t* newlines,
               std::uint64_t* marks, const MarkSet* set) {
  const std::size_t pairs = set != nullptr ? set->count : 0;
  const kernel_forms::KernelTable* const table = active_table();
  if (table != nullptr && pairs <= kernel_forms::k_most_vector_pairs) {
    const kernel_forms::ScanFunction scan =
        checked ? table->scan_checked[pairs] : table->scan[pairs];
    return scan(p, n, newlines, marks, set != nullptr ? set->pairs : nullptr);
  }
  return scan_block_scalar(p, n, newlines, marks, set, checked);
}

}  // namespace

void scan_block(const char* p, std::size_t n, std::uint64_t* newlines, std::uint64_t* marks,
                const MarkSet* set) {
  scan_with(false, p, n, newlines, marks, set);
}

bool scan_block_checked(const char* p, std::size_t n, std::uint64_t* newlines, std::uint64_t* marks,
                        const MarkSet* set) {
  return scan_with(true, p, n, newlines, marks, set);
}

}  // namespace tavrin
