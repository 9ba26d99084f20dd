// Where a reader's bytes come from: a file front to back, or bytes held in
// memory for tests.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace tavrin {

// Raised by a ByteSource that cannot deliver its bytes (an I/O error, or a
// path that names something other than a file).
class ReadFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file's bytes, front to back.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to `size` bytes into `buffer`; 0 means the end of the data.
  // Throws ReadFailure on an error.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
};

// Bytes held in memory, delivered at most `chunk` bytes per read.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes, std::size_t chunk = static_cast<std::size_t>(-1))
      : bytes_(bytes), chunk_(chunk) {}
  std::size_t read(char* buffer, std::size_t size) override;

 private:
  std::string_view bytes_;
  std::size_t chunk_;
};

}  // namespace tavrin
