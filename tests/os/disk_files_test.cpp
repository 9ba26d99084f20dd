#include "os/disk_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "os/scratch_path.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

std::string read_all(ByteSource& source) {
  std::string bytes;
  char buffer[7];  // smaller than the file, so that reads continue
  while (const std::size_t n = source.read(buffer, sizeof buffer)) bytes.append(buffer, n);
  return bytes;
}

// Every byte arrives as it is in the file: line ends, the DOS end-of-file
// byte and bytes above 0x7F are the piece reader's business, not the
// system's.
// A file on disk reads at any offset as well as front to back, and the two
// leave each other alone, as the threads that read a big log need.
TEST(DiskFiles, ReadsAtOffsetsBesideTheFrontToBackReading) {
  const ScratchPath file(u8"system-test-offsets.log");
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += std::to_string(i) + (i % 7 == 0 ? "\r\n" : "\n");
  file.write(bytes);

  DiskFiles files;
  std::string reason;
  const std::unique_ptr<ByteSource> source = files.open(file.name(), reason);
  ASSERT_NE(source, nullptr) << reason;
  const PositionalSource* at = source->positional();
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->size(), bytes.size());

  char head[100];
  ASSERT_EQ(source->read(head, sizeof head), sizeof head);
  EXPECT_EQ(std::string(head, sizeof head), bytes.substr(0, sizeof head));
  for (const std::size_t offset :
       {std::size_t{0}, std::size_t{1}, std::size_t{4095}, bytes.size() - 10}) {
    char part[64];
    const std::size_t n = at->read_at(offset, part, sizeof part);
    EXPECT_EQ(std::string(part, n), bytes.substr(offset, sizeof part)) << offset;
  }
  char past[8];
  EXPECT_EQ(at->read_at(bytes.size(), past, sizeof past), 0u);
  EXPECT_EQ(std::string(head, source->read(head, sizeof head)), bytes.substr(100, sizeof head));
}

TEST(DiskFiles, ReadsANonAsciiNameInBinary) {
  const ScratchPath file(u8"system-test-h\u00fcb-\u0436\u20ac.log");
  const std::string bytes = "line one\r\nline two\n\x1A\xCD\xFF\r\n" + std::string(1, '\0') + "end";
  file.write(bytes);

  DiskFiles files;
  std::string reason;
  const std::unique_ptr<ByteSource> source = files.open(file.name(), reason);
  ASSERT_NE(source, nullptr) << reason;
  EXPECT_EQ(read_all(*source), bytes);
}

TEST(DiskFiles, MissingFileGivesTheSystemsReason) {
  DiskFiles files;
  std::string reason;
  EXPECT_EQ(files.open(utf8(u8"system-test-no-such-file.log"), reason), nullptr);
  EXPECT_FALSE(reason.empty());
  EXPECT_NE(reason.back(), '\n');
}

TEST(DiskFiles, DirectoryIsRefused) {
  const ScratchPath directory(u8"system-test-d\u00efr");
  fs::create_directory(directory.path());
  DiskFiles files;
  std::string reason;
  EXPECT_EQ(files.open(directory.name(), reason), nullptr);
  EXPECT_EQ(reason, std::strerror(EISDIR));
}

// Which file an opened file is: the same under a second spelling of its
// name, another for a copy of its bytes; by this the run tells a log named
// twice.
TEST(DiskFiles, TellsTheFileUnderTwoNamesFromACopy) {
  const std::string bytes = "01/05/92  14:05  Session Started, caller ALPHA\n";
  const ScratchPath file(u8"system-test-identity.log");
  file.write(bytes);
  const ScratchPath copy(u8"system-test-identity-copy.log");
  copy.write(bytes);
  DiskFiles files;
  std::string reason;
  const auto first = files.open(file.name(), reason);
  const auto again = files.open("./" + file.name(), reason);
  const auto other = files.open(copy.name(), reason);
  ASSERT_NE(first, nullptr) << reason;
  ASSERT_NE(again, nullptr) << reason;
  ASSERT_NE(other, nullptr) << reason;
  ASSERT_TRUE(first->identity().has_value());
  EXPECT_EQ(first->identity(), again->identity());
  EXPECT_NE(first->identity(), other->identity());
}

// Whether an argument names a file or a directory, which an invalid option
// that does is told it could be named after "--" by; a missing path is
// neither.
TEST(DiskFiles, NamesAFileOrADirectory) {
  const ScratchPath file(u8"system-test-named.log");
  file.write("x\n");
  const ScratchPath directory(u8"system-test-named-dir");
  fs::create_directory(directory.path());
  DiskFiles files;
  EXPECT_TRUE(files.file_exists(file.name()));
  EXPECT_FALSE(files.file_exists(directory.name()));
  EXPECT_FALSE(files.file_exists("system-test-named-missing.log"));
  EXPECT_TRUE(files.directory_exists(directory.name()));
  EXPECT_FALSE(files.directory_exists(file.name()));
  EXPECT_FALSE(files.directory_exists("system-test-named-missing.log"));
}

}  // namespace
}  // namespace tavrin
