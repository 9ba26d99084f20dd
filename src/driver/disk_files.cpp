/*
 * Opens a path through POSIX calls and wraps the descriptor in a source that owns it.
 */
#include "driver/disk_files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin {

namespace {

class FileSource : public ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  ~FileSource() override { ::close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::size_t read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      // A signal can interrupt a read before any data arrives; that read is repeated, other errors
      // throw.
      if (errno != EINTR) throw ReadFailure("read failed");
    }
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<ByteSource> DiskFiles::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  // Opening a directory read-only succeeds, so it is refused here; the descriptor has no owner yet
  // and needs closing by hand.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
#ifdef POSIX_FADV_SEQUENTIAL
  // Offset and length 0 cover the whole file.
  if (S_ISREG(info.st_mode)) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  return std::make_unique<FileSource>(fd);
}

}  // namespace tavrin
