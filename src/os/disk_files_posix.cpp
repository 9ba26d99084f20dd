// The files of a POSIX system.
#include "os/disk_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/ascii.h"
#include "os/file_source_posix.h"

namespace tavrin {

std::unique_ptr<ByteSource> DiskFiles::open(const std::string& path, std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  return posix_file_source(fd, false, reason);
}

// Only a regular file: opening a pipe waits for its writer, and one opened
// and closed again would leave its writer with nothing to write to. Found
// as one before it is opened; should it be something else by then, it is
// left to its turn.
std::unique_ptr<ByteSource> DiskFiles::open_ahead(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  // Without waiting, should it have become a pipe since; then read as any
  // file is, waiting where the file system makes a read wait.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  if (::fcntl(fd, F_SETFL, 0) != 0) {
    ::close(fd);
    return nullptr;
  }
  std::string reason;
  std::unique_ptr<ByteSource> file = posix_file_source(fd, false, reason);
  if (file == nullptr || file->positional() == nullptr) return nullptr;
  return file;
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
  return posix_file_source(fd, true, reason);
}

bool DiskFiles::file_exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool DiskFiles::directory_exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string DiskFiles::relative_path(const std::string& path) {
  // By the names alone: a link is not followed to where it points.
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  if (error) return {};
  return std::filesystem::absolute(path, error)
      .lexically_normal()
      .lexically_relative(here)
      .string();
}

std::string DiskFiles::name_in_other_case(const std::string& name) {
  std::error_code error;
  std::filesystem::directory_iterator entries(".", error);
  if (error) return {};
  std::string found;
  for (const std::filesystem::directory_entry& entry : entries) {
    const std::string other = entry.path().filename().string();
    if (other == name || !same_but_for_case(other, name)) continue;
    std::error_code kind_error;
    if (!entry.is_directory(kind_error) && (found.empty() || other < found)) found = other;
  }
  return found;
}

}  // namespace tavrin
