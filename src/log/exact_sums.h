// When a sum of byte amounts taken at once is the very double that adding
// them one by one in the order of the log gives: both are whole numbers
// and stay within 2^53, where every whole number is a double. A batch's
// sums take amounts below 2^52 each, so that the 4096 amounts of a batch
// add up in 64 bits; the run's totals, to which whole sums are added,
// stay within 2^53.
#pragma once

#include <cstdint>

namespace tavrin {

inline constexpr double k_batch_amount_limit = 4503599627370496.0;  // 2^52
inline constexpr std::uint64_t k_exact_limit = std::uint64_t{1} << 53;

// An amount as a whole number below 2^52, or false. Within that range the
// conversions are the signed ones, which need no test of the top bit.
inline bool whole_amount(double amount, std::uint64_t& value) {
  if (!(amount >= 0.0 && amount < k_batch_amount_limit)) return false;
  const auto whole = static_cast<std::int64_t>(amount);
  value = static_cast<std::uint64_t>(whole);
  return static_cast<double>(whole) == amount;
}

// Whether `value` is a whole number within 2^53.
inline bool whole_within_limit(double value) {
  return value >= 0.0 && value <= static_cast<double>(k_exact_limit) &&
         static_cast<double>(static_cast<std::uint64_t>(value)) == value;
}

// Whether `value` is a whole number to which `sum` adds exactly, within
// 2^53, so that adding the sum at once gives what adding its parts one by
// one does.
inline bool adds_exactly(double value, std::uint64_t sum) {
  if (sum == 0) return true;
  return whole_within_limit(value) && sum <= k_exact_limit - static_cast<std::uint64_t>(value);
}

// A sum of 32-bit counts modulo 2^32, as connect times are added.
inline std::int32_t add_modulo(std::int32_t value, std::uint32_t sum) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + sum);
}

// `value` plus `sum`, where adds_exactly() holds.
inline double add_whole(double value, std::uint64_t sum) {
  return sum == 0 ? value : static_cast<double>(static_cast<std::uint64_t>(value) + sum);
}

}  // namespace tavrin
