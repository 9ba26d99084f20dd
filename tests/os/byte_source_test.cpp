#include "os/byte_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/uneven_source.h"

namespace tavrin {
namespace {

// The sizes of the reads that take everything out of `source` with a
// buffer of `size` bytes, and what they delivered.
std::vector<std::size_t> read_sizes(ByteSource& source, std::size_t size, std::string& delivered) {
  std::vector<std::size_t> sizes;
  std::vector<char> buffer(size);
  for (int guard = 0; guard < 10000; ++guard) {
    const std::size_t n = source.read(buffer.data(), size);
    if (n == 0) break;
    sizes.push_back(n);
    delivered.append(buffer.data(), n);
  }
  return sizes;
}

// The tests of the readers rely on short reads being short: each read gives
// exactly the chunk, or what the buffer holds, or what is left.
TEST(MemorySource, DeliversAtMostItsChunkPerRead) {
  const std::string bytes = "0123456789abcdefghijklmnopqrstuvwxyz!";  // 37 bytes
  struct Case {
    std::size_t chunk;
    std::size_t size;
    std::vector<std::size_t> sizes;
  };
  const Case cases[] = {
      {1, 100, std::vector<std::size_t>(37, 1)},
      {3, 100, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1}},
      {10, 100, {10, 10, 10, 7}},
      {10, 4, {4, 4, 4, 4, 4, 4, 4, 4, 4, 1}},
      {36, 100, {36, 1}},
      {37, 100, {37}},
      {1000, 100, {37}},
      {static_cast<std::size_t>(-1), 16, {16, 16, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "chunk " << c.chunk << ", buffer " << c.size);
    MemorySource source(bytes, c.chunk);
    std::string delivered;
    EXPECT_EQ(read_sizes(source, c.size, delivered), c.sizes);
    EXPECT_EQ(delivered, bytes);
    char spare[4];
    EXPECT_EQ(source.read(spare, sizeof spare), 0u);  // the end stays the end
  }
}

// The test source that stands for a pipe follows its pattern the same way.
TEST(UnevenSource, FollowsItsPatternOverAndOver) {
  const std::string bytes(30, 'x');
  UnevenSource source(bytes, {1, 7, 3});
  std::string delivered;
  EXPECT_EQ(read_sizes(source, 5, delivered),
            (std::vector<std::size_t>{1, 5, 3, 1, 5, 3, 1, 5, 3, 1, 2}));
  EXPECT_EQ(delivered, bytes);
}

TEST(CountingSource, CountsWhatIsReadEitherWayAndPassesItOnUnchanged) {
  const std::string bytes = "0123456789abcdefghijklmnopqrstuvwxyz!";
  MemorySource memory(bytes, 10);
  CountingSource counted(memory);
  ASSERT_NE(counted.positional(), nullptr);
  EXPECT_EQ(counted.positional()->size(), 37u);
  char buffer[8];
  EXPECT_EQ(counted.positional()->read_at(30, buffer, 8), 7u);
  EXPECT_EQ(std::string(buffer, 7), "uvwxyz!");
  EXPECT_EQ(counted.bytes(), 7u);
  std::string delivered;
  EXPECT_EQ(read_sizes(counted, 100, delivered), (std::vector<std::size_t>{10, 10, 10, 7}));
  EXPECT_EQ(delivered, bytes);
  EXPECT_EQ(counted.bytes(), 44u);

  // A source read front to back only stays so.
  UnevenSource pipe(bytes, {5});
  CountingSource counted_pipe(pipe);
  EXPECT_EQ(counted_pipe.positional(), nullptr);
  delivered.clear();
  read_sizes(counted_pipe, 100, delivered);
  EXPECT_EQ(delivered, bytes);
  EXPECT_EQ(counted_pipe.bytes(), 37u);
}

}  // namespace
}  // namespace tavrin
