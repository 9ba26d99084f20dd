// Where a reader's bytes come from: a file front to back, or bytes held in
// memory for tests. A regular file can also be read at any offset, by
// several threads at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace tavrin {

// Raised by a ByteSource that cannot deliver its bytes (an I/O error, or a
// path that names something other than a file).
class ReadFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The failure of a file that ends at byte `reached`, before the `opened`
// bytes it held when it was opened: it shrank while it was read.
ReadFailure shrank_failure(std::uint64_t opened, std::uint64_t reached);

// Bytes that can be read at any offset: a regular file, or bytes in memory.
// Reads at different offsets may run on several threads at once.
class PositionalSource {
 public:
  virtual ~PositionalSource() = default;
  // How many bytes there were when the source was opened.
  virtual std::uint64_t size() const = 0;
  // Copies up to `size` bytes from `offset` on into `buffer`; fewer only
  // where the data ends, 0 from there on. Throws ReadFailure on an error.
  virtual std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) const = 0;
};

// Which file a source reads, as the system tells files apart: two paths
// that name the same file (a link, a second spelling) give the same one.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

// A file's bytes, front to back.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to `size` bytes into `buffer`; 0 means the end of the data.
  // Throws ReadFailure on an error.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  // The same bytes read at any offset, independently of read(), or null
  // when the source can only be read front to back (a pipe, a terminal).
  virtual const PositionalSource* positional() const { return nullptr; }
  // The file read, where it is a file on disk; none for a pipe or bytes in
  // memory.
  virtual std::optional<FileIdentity> identity() const { return std::nullopt; }
};

// Another source's bytes as they are, front to back, except that where it
// can also be read at offsets, its end before the size it had when opened
// raises shrank_failure(). A source that has grown is read to its end.
class SizeCheckedSource : public ByteSource {
 public:
  explicit SizeCheckedSource(ByteSource& source) : source_(source) {}
  std::size_t read(char* buffer, std::size_t size) override;
  const PositionalSource* positional() const override { return source_.positional(); }

 private:
  ByteSource& source_;
  std::uint64_t delivered_ = 0;
};

// Bytes held in memory, delivered at most `chunk` bytes per read.
class MemorySource : public ByteSource, public PositionalSource {
 public:
  explicit MemorySource(std::string_view bytes, std::size_t chunk = static_cast<std::size_t>(-1))
      : bytes_(bytes), unread_(bytes), chunk_(chunk) {}
  std::size_t read(char* buffer, std::size_t size) override;
  const PositionalSource* positional() const override { return this; }

  std::uint64_t size() const override { return bytes_.size(); }
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) const override;

 private:
  std::string_view bytes_;
  std::string_view unread_;  // what read() has not yet delivered
  std::size_t chunk_;
};

// Another source's bytes, counted as they are read through it, front to
// back and at offsets alike, for a watcher on another thread. A byte read
// twice (where segments of a file meet) counts twice.
class CountingSource : public ByteSource, public PositionalSource {
 public:
  explicit CountingSource(ByteSource& inner) : inner_(inner), positional_(inner.positional()) {}
  std::size_t read(char* buffer, std::size_t size) override;
  const PositionalSource* positional() const override {
    return positional_ != nullptr ? this : nullptr;
  }

  std::uint64_t size() const override { return positional_->size(); }
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) const override;

  // The bytes read so far; any thread may ask.
  std::uint64_t bytes() const { return bytes_.load(std::memory_order_relaxed); }

 private:
  ByteSource& inner_;
  const PositionalSource* positional_;  // the inner source's, or null
  mutable std::atomic<std::uint64_t> bytes_{0};
};

}  // namespace tavrin
