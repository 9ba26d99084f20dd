// For tests: running a check once with each form of the block kernels that
// this machine runs, the form in use before restored afterwards whatever
// the check does.
#pragma once

#include <gtest/gtest.h>

#include "dostext/scan_kernels.h"

namespace tavrin {

inline const char* name_of(KernelForm form) {
  switch (form) {
    case KernelForm::Scalar:
      return "scalar";
    case KernelForm::Sse2:
      return "sse2";
    case KernelForm::Avx2:
      return "avx2";
    case KernelForm::Avx512:
      return "avx512";
    case KernelForm::Neon:
      return "neon";
  }
  return "?";
}

// Uses `form` while in scope, then the form that was in use before.
class FormChoice {
 public:
  explicit FormChoice(KernelForm form) : before_(kernel_form()) {
    EXPECT_TRUE(select_kernel_form(form));
  }
  ~FormChoice() { select_kernel_form(before_); }
  FormChoice(const FormChoice&) = delete;
  FormChoice& operator=(const FormChoice&) = delete;

 private:
  KernelForm before_;
};

// Runs `body` once with each form this machine has.
template <typename Body>
void for_each_form(Body&& body) {
  for (const KernelForm form : available_kernel_forms()) {
    const FormChoice choice(form);
    SCOPED_TRACE(name_of(form));
    body();
  }
}

}  // namespace tavrin
