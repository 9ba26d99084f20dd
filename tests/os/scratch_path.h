// For tests: a scratch file or directory in the current directory, named
// as the program receives names from the command line (UTF-8), removed
// again at the end.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace tavrin {

// A name as the program receives it from the command line: UTF-8.
inline std::string utf8(const char8_t* name) { return reinterpret_cast<const char*>(name); }

class ScratchPath {
 public:
  explicit ScratchPath(const char8_t* name) : path_(name), name_(utf8(name)) {}
  ~ScratchPath() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  ScratchPath(const ScratchPath&) = delete;
  ScratchPath& operator=(const ScratchPath&) = delete;

  void write(const std::string& bytes) const {
    std::ofstream(path_, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const std::filesystem::path& path() const { return path_; }
  const std::string& name() const { return name_; }

 private:
  std::filesystem::path path_;
  std::string name_;
};

}  // namespace tavrin
