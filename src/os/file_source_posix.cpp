// A file opened for reading on a POSIX system.
#include "os/file_source_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tavrin {

namespace {

// The size from which a regular file is read with the hint that it is read
// in sequence.
constexpr std::uint64_t k_sequential_hint_from = 4u << 20;

// A file opened for reading. A regular file can also be read at any offset
// (pread), which leaves the position of read() alone; offsets count from
// `start`, where the file stood when it was handed over (0 but for a
// standard input redirected from a file that was read in part before).
// A standard input that is a regular file is left at its end when closed,
// as a pipe is, however it was read: a second "-" then reads nothing.
class PosixFileSource : public ByteSource, public PositionalSource {
 public:
  PosixFileSource(int fd, bool regular, std::uint64_t start, std::uint64_t size,
                  FileIdentity identity, bool standard_input)
      : fd_(fd),
        regular_(regular),
        standard_input_(standard_input),
        start_(start),
        size_(size),
        identity_(identity) {}
  ~PosixFileSource() override {
    if (regular_ && standard_input_) ::lseek(fd_, 0, SEEK_END);
    ::close(fd_);
  }
  PosixFileSource(const PosixFileSource&) = delete;
  PosixFileSource& operator=(const PosixFileSource&) = delete;

  std::size_t read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) throw ReadFailure(std::strerror(errno));
    }
  }

  const PositionalSource* positional() const override { return regular_ ? this : nullptr; }

  std::optional<FileIdentity> identity() const override {
    if (!regular_) return std::nullopt;
    return identity_;
  }

  std::uint64_t size() const override { return size_; }

  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) const override {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n =
          ::pread(fd_, buffer + done, size - done, static_cast<off_t>(start_ + offset + done));
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        throw ReadFailure(std::strerror(errno));
      }
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

 private:
  int fd_;
  bool regular_;
  bool standard_input_;
  std::uint64_t start_;
  std::uint64_t size_;  // from `start` to the end
  FileIdentity identity_;
};

}  // namespace

std::unique_ptr<ByteSource> posix_file_source(int fd, bool standard_input, std::string& reason) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    reason = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  // The one fstat tells the size, the file's identity and whether it is a
  // regular file; a file opened by its name stands at its start, so only
  // standard input asks where it stands.
  const bool regular = S_ISREG(info.st_mode);
  std::uint64_t start = 0;
  std::uint64_t size = 0;
  if (regular) {
    if (standard_input) {
      const off_t at = ::lseek(fd, 0, SEEK_CUR);
      if (at > 0) start = static_cast<std::uint64_t>(at);
    }
    const auto end = static_cast<std::uint64_t>(info.st_size);
    size = end > start ? end - start : 0;
  }
#ifdef POSIX_FADV_SEQUENTIAL
  // With the hint the kernel reads further ahead of a file that comes from
  // the disk, which measured a little faster on a big one; a small one is
  // read in a read or two, and the call would be one more for each.
  if (regular && size >= k_sequential_hint_from) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
#ifdef F_SETPIPE_SZ
  // A pipe holds 64 KiB; with room for more, the program that writes into
  // it and this one take turns less often. Where the system allows less,
  // the pipe stays as it is.
  if (S_ISFIFO(info.st_mode)) ::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
#endif
  const FileIdentity identity{static_cast<std::uint64_t>(info.st_dev),
                              static_cast<std::uint64_t>(info.st_ino)};
  return std::make_unique<PosixFileSource>(fd, regular, start, size, identity, standard_input);
}

}  // namespace tavrin
