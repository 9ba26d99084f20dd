// Opening the files a run names: configuration files and logs.
#pragma once

#include <memory>
#include <string>

#include "log/dos_text.h"

namespace tavrin {

class FileOpener {
 public:
  virtual ~FileOpener() = default;
  // The file at `path` opened for reading, or null when it cannot be opened
  // or is not a file that can be read (a directory).
  virtual std::unique_ptr<ByteSource> open(const std::string& path) = 0;
};

// The real file system. A source closes its file when it is destroyed.
class DiskFiles : public FileOpener {
 public:
  std::unique_ptr<ByteSource> open(const std::string& path) override;
};

}  // namespace tavrin
