#include "log/name_index.h"

#include <gtest/gtest.h>

#include <string>

#include "base/byte_words.h"

namespace tavrin {
namespace {

std::uint64_t word(const std::string& name) { return packed_text(name); }

TEST(NameIndex, NamesKeepTheirPlacesByEveryByteAndTheLength) {
  NameIndex index;
  const std::string names[] = {"ALPHA", "ALPH", std::string("ALPH\0", 5), "", "alpha", "ABCDEFGH"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(index.find(word(names[i]), names[i].size()), NameIndex::k_not_met) << i;
    index.set(word(names[i]), names[i].size(), static_cast<int>(i));
  }
  index.set(word("OMEGA"), 5, NameIndex::k_filtered_out);
  for (std::size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(index.find(word(names[i]), names[i].size()), static_cast<int>(i)) << i;
  }
  EXPECT_EQ(index.find(word("OMEGA"), 5), NameIndex::k_filtered_out);
  EXPECT_EQ(index.find(word("ALPHA1"), 6), NameIndex::k_not_met);
  index.clear();
  EXPECT_EQ(index.find(word("ALPHA"), 5), NameIndex::k_not_met);
  EXPECT_EQ(index.find(word("OMEGA"), 5), NameIndex::k_not_met);
}

// However many names are filtered out first, every slot's name is kept,
// and a filtered name beyond those kept is not met, to be judged again.
TEST(NameIndex, FilteredNamesNeverCrowdOutTheSlots) {
  NameIndex index;
  for (int i = 0; i < 2000; ++i) {
    const std::string name = "X" + std::to_string(i);
    index.set(word(name), name.size(), NameIndex::k_filtered_out);
  }
  for (int slot = 0; slot < 200; ++slot) {
    const std::string name = "N" + std::to_string(slot);
    index.set(word(name), name.size(), slot);
  }
  int kept = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::string name = "X" + std::to_string(i);
    const int place = index.find(word(name), name.size());
    ASSERT_TRUE(place == NameIndex::k_filtered_out || place == NameIndex::k_not_met) << name;
    kept += place == NameIndex::k_filtered_out ? 1 : 0;
  }
  EXPECT_GT(kept, 100);
  EXPECT_LT(kept, 2000);
  for (int slot = 0; slot < 200; ++slot) {
    const std::string name = "N" + std::to_string(slot);
    EXPECT_EQ(index.find(word(name), name.size()), slot) << name;
  }
  // A name once filtered out that takes a slot is found at its slot.
  index.set(word("X0"), 2, 7);
  EXPECT_EQ(index.find(word("X0"), 2), 7);
}

}  // namespace
}  // namespace tavrin
