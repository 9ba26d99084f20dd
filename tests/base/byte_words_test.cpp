#include "base/byte_words.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tavrin {
namespace {

// Every reader's word arithmetic takes the first byte as the lowest: the
// loads, the names packed into words and the words known at build time
// must agree on it, whatever the processor's own order.
TEST(ByteWords, TheFirstByteIsTheLowest) {
  constexpr std::string_view text = "ABCDEFGH";
  EXPECT_EQ(load_word(text.data()), 0x4847464544434241u);
  EXPECT_EQ(text_word(text), 0x4847464544434241u);
  EXPECT_EQ(packed_text(text), load_word(text.data()));
}

TEST(ByteWords, ShortTextsPackWithZerosAfterThem) {
  struct Case {
    std::string_view text;
    std::uint64_t word;
  };
  const Case cases[] = {
      {"", 0},
      {"A", 0x41},
      {"RIVER05", 0x0035305245564952u},
      {"NORTHWOODS", 0x4F4F574854524F4Eu},  // the first eight
  };
  for (const Case& c : cases) {
    EXPECT_EQ(packed_text(c.text), c.word) << c.text;
    EXPECT_EQ(packed_text(c.text), text_word(c.text)) << c.text;
  }
}

TEST(ByteWords, AStoredWordReadsBackAsItsText) {
  char bytes[8];
  store_word(bytes, packed_text("HUB42"));
  EXPECT_EQ(std::string_view(bytes, 5), "HUB42");
  EXPECT_EQ(bytes[5], '\0');
  EXPECT_EQ(load_word(bytes), packed_text("HUB42"));
}

}  // namespace
}  // namespace tavrin
