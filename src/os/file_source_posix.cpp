// The program's view of a POSIX system.
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/system.h"
#include "os/terminal.h"

namespace tavrin {

namespace {

// A file opened for reading. A regular file can also be read at any offset
// (pread), which leaves the position of read() alone; offsets count from
// `start`, where the file stood when it was handed over (0 but for a
// standard input redirected from a file that was read in part before).
// A standard input that is a regular file is left at its end when closed,
// as a pipe is, however it was read: a second "-" then reads nothing.
class FileSource : public ByteSource, public PositionalSource {
 public:
  FileSource(int fd, bool regular, std::uint64_t start, std::uint64_t size, FileIdentity identity,
             bool standard_input)
      : fd_(fd),
        regular_(regular),
        standard_input_(standard_input),
        start_(start),
        size_(size),
        identity_(identity) {}
  ~FileSource() override {
    if (regular_ && standard_input_) ::lseek(fd_, 0, SEEK_END);
    ::close(fd_);
  }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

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
      const ssize_t n = ::pread(fd_, buffer + done, size - done, static_cast<off_t>(start_ + offset + done));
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

// The source of the open `fd`, which it closes; null, with the reason, for
// a directory or a descriptor the system cannot tell of.
std::unique_ptr<ByteSource> source_of(int fd, bool standard_input, std::string& reason) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    reason = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  const bool regular = S_ISREG(info.st_mode);
  std::uint64_t start = 0;
  std::uint64_t size = 0;
  if (regular) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at > 0) start = static_cast<std::uint64_t>(at);
    const auto end = static_cast<std::uint64_t>(info.st_size);
    size = end > start ? end - start : 0;
  }
#ifdef POSIX_FADV_SEQUENTIAL
  if (regular) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
#ifdef F_SETPIPE_SZ
  // A pipe holds 64 KiB; with room for more, the program that writes into
  // it and this one take turns less often. Where the system allows less,
  // the pipe stays as it is.
  if (S_ISFIFO(info.st_mode)) ::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
#endif
  const FileIdentity identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return std::make_unique<FileSource>(fd, regular, start, size, identity, standard_input);
}

}  // namespace

std::unique_ptr<ByteSource> DiskFiles::open(const std::string& path, std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  return source_of(fd, false, reason);
}

// A copy of descriptor 0, so that closing the source leaves standard input
// open; it shares the position, so a pipe or a terminal is read on from
// where it stands.
std::unique_ptr<ByteSource> DiskFiles::open_standard_input(std::string& reason) {
  const int fd = ::fcntl(0, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  return source_of(fd, true, reason);
}

bool DiskFiles::names_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string DiskFiles::relative_path(const std::string& path) {
  // By the names alone: a link is not followed to where it points.
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  if (error) return {};
  return std::filesystem::absolute(path, error).lexically_normal().lexically_relative(here).string();
}

bool is_terminal(StandardStream stream) { return ::isatty(stream == StandardStream::Output ? 1 : 2) == 1; }

bool standard_input_is_terminal() { return ::isatty(0) == 1; }

// The locale is never set: nothing in the program depends on the C
// library's locale, and its numbers stay in the C form. Whether it names
// UTF-8 is main's to say.
StreamSink::StreamSink(StandardStream stream, bool utf8_locale)
    : stream_(stream),
      terminal_rules_(stream == StandardStream::Output && utf8_locale && is_terminal(stream)) {}

void StreamSink::write_rule(std::string_view rule) {
  if (terminal_rules_) {
    write(rule_in_utf8(rule));
  } else {
    write(rule);
  }
}

std::string StreamSink::failure() const { return failure_ != 0 ? std::strerror(failure_) : ""; }

void StreamSink::drain() {
  std::size_t done = 0;
  while (!failed_ && done < buffer_.size()) {
    ssize_t n = ::write(stream_ == StandardStream::Output ? 1 : 2, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) failure_ = errno;
      failed_ = true;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

LocalTime local_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return {parts.tm_hour, parts.tm_min, parts.tm_mon + 1, parts.tm_mday, parts.tm_year};
}

void prepare_process_signals() { std::signal(SIGPIPE, SIG_DFL); }

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace tavrin
