// The files the program reads: a FileOpener opens them by path, and
// DiskFiles is the real file system's. One form per system
// (disk_files_posix.cpp, disk_files_windows.cpp); the build picks one.
#pragma once

#include <memory>
#include <string>

#include "os/byte_source.h"

namespace tavrin {

class FileOpener {
 public:
  virtual ~FileOpener() = default;
  // The file at `path` opened for reading, or null when it cannot be opened
  // or is not a file that can be read (a directory); then `reason` holds
  // the system's words for why.
  virtual std::unique_ptr<ByteSource> open(const std::string& path, std::string& reason) = 0;
  // The file at `path` opened ahead of its turn, by any thread: where it is
  // a regular file that opens at once; else null, and it is opened in its
  // turn with open(), which then says why it cannot be where it cannot.
  // None by default: every file is opened in its turn.
  virtual std::unique_ptr<ByteSource> open_ahead(const std::string& path) {
    static_cast<void>(path);
    return nullptr;
  }
  // The program's standard input opened for reading as a file is (a pipe,
  // a terminal, or a file it was redirected from, read from where it
  // stands), or null, with `reason`, when there is none that can be read.
  virtual std::unique_ptr<ByteSource> open_standard_input(std::string& reason) {
    reason = "no standard input";
    return nullptr;
  }
  // Whether something other than a directory (a file, a pipe, a device)
  // is there at `path`, found without opening it (opening a pipe could
  // wait for a writer). False where the system's form cannot tell.
  virtual bool file_exists(const std::string& path) {
    static_cast<void>(path);
    return false;
  }
  // Whether a directory is there at `path`. False where the system's form
  // cannot tell.
  virtual bool directory_exists(const std::string& path) {
    static_cast<void>(path);
    return false;
  }
  // `path` written relative to the current directory, for a message that
  // tells how to name a file without a leading '/'; empty where the
  // system's form cannot tell.
  virtual std::string relative_path(const std::string& path) {
    static_cast<void>(path);
    return {};
  }
  // The name of a file in the current directory that is `name` but for the
  // letter case (ASCII letters only), other than `name` itself; empty when
  // there is none, or where names are not told apart by case.
  virtual std::string name_in_other_case(const std::string& name) {
    static_cast<void>(name);
    return {};
  }
};

// The real file system, files opened as binary. A source closes its file
// when it is destroyed.
class DiskFiles : public FileOpener {
 public:
  std::unique_ptr<ByteSource> open(const std::string& path, std::string& reason) override;
  std::unique_ptr<ByteSource> open_ahead(const std::string& path) override;
  std::unique_ptr<ByteSource> open_standard_input(std::string& reason) override;
  bool file_exists(const std::string& path) override;
  bool directory_exists(const std::string& path) override;
  std::string relative_path(const std::string& path) override;
  std::string name_in_other_case(const std::string& name) override;
};

}  // namespace tavrin
