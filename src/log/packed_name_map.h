// Node names of at most 8 bytes, each packed into a word (packed_text)
// with its length, mapped to a small number by open addressing: the run's
// index of where each name goes, and a batch's shares by name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavrin {

// 2^Bits entries, found by the top Bits of a multiplicative hash; the
// user keeps the map at most half full, so that a name is found or missed
// in a few steps.
template <unsigned Bits>
class PackedNameMap {
 public:
  static constexpr std::size_t k_entries = std::size_t{1} << Bits;
  static constexpr int k_absent = -2;
  static constexpr std::uint8_t k_free = 0xFF;  // the length of a free entry

  struct Entry {
    std::uint64_t name = 0;
    std::uint8_t length = k_free;
    std::int16_t value = k_absent;
  };

  // The value of the name of `length` bytes packed in `name`, or k_absent.
  int find(std::uint64_t name, std::size_t length) const {
    return entries_[place(name, length)].value;
  }

  // The entry that holds the name, or the free one it would take.
  Entry& entry(std::uint64_t name, std::size_t length) { return entries_[place(name, length)]; }

  void clear() { entries_.fill(Entry{}); }

 private:
  static std::size_t position(std::uint64_t name, std::size_t length) {
    return static_cast<std::size_t>(((name + length) * 0x9E3779B97F4A7C15ULL) >> (64 - Bits));
  }
  std::size_t place(std::uint64_t name, std::size_t length) const {
    std::size_t i = position(name, length);
    while (entries_[i].length != k_free &&
           !(entries_[i].name == name && entries_[i].length == length)) {
      i = (i + 1) & (k_entries - 1);
    }
    return i;
  }

  std::array<Entry, k_entries> entries_{};
};

}  // namespace tavrin
