// The files a run reads: opening them, handing them to their readers, and
// the errors of a file that cannot be opened or read, worded here for every
// role a file has (configuration file, log file, standard input).
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "base/fatal_error.h"
#include "driver/run.h"
#include "driver/run_state.h"
#include "os/byte_source.h"

namespace tavrin {

// What a diagnostic calls standard input.
inline constexpr const char* k_standard_input = "standard input";

// A log's source, its first bytes kept as they pass: they tell a compressed
// or binary file from a log that holds nothing counted.
class FirstBytes : public ByteSource {
 public:
  explicit FirstBytes(ByteSource& file) : file_(file) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t n = file_.read(buffer, size);
    if (start_.size() < k_kept) start_.append(buffer, std::min(n, k_kept - start_.size()));
    return n;
  }
  const PositionalSource* positional() const override { return file_.positional(); }
  std::optional<FileIdentity> identity() const override { return file_.identity(); }

  // The first bytes of the file, read again where it can be read at an
  // offset and they did not pass.
  std::string start() const {
    if (start_.empty() && file_.positional() != nullptr) {
      char bytes[k_kept];
      return std::string(bytes, file_.positional()->read_at(0, bytes, k_kept));
    }
    return start_;
  }

  LogFacts facts() const { return {start(), identity()}; }

 private:
  static constexpr std::size_t k_kept = 8;
  ByteSource& file_;
  std::string start_;
};

// A source whose reader may stop before its end (at a 0x1A), telling
// whether it got there.
class EndWatch : public ByteSource {
 public:
  explicit EndWatch(ByteSource& file) : file_(file) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t n = file_.read(buffer, size);
    if (n == 0 && size > 0) ended_ = true;
    return n;
  }
  const PositionalSource* positional() const override { return file_.positional(); }
  std::optional<FileIdentity> identity() const override { return file_.identity(); }

  bool ended() const { return ended_; }

 private:
  ByteSource& file_;
  bool ended_ = false;
};

// Reads `file` to its end, keeping nothing.
void pass_over_rest(ByteSource& file);

// What a file is to the run: the error that ends it when the file cannot
// be opened or read, and the file's name in that error's message.
struct FileRole {
  ErrorCode failure;
  std::string_view name;
  std::string_view empty_path_message;  // what happened, when the argument names no path
  bool name_each_place;  // its warnings name each line (Diagnostics::begin_file)
};

inline constexpr FileRole k_config_file{
    ErrorCode::ConfigOpen, "configuration file",
    "no configuration file named: write its path right after the letter, as in /chub.cfg", true};
inline constexpr FileRole k_config_long_option{
    ErrorCode::ConfigOpen, "configuration file",
    "no configuration file named: write its path after --config=, as in --config=hub.cfg", true};
inline constexpr FileRole k_log_file{ErrorCode::LogOpen, "log file",
                                     "an empty argument names no log file", false};

// The errors of the files the run reads, all made here. A file that cannot
// be opened, or fails part way through its reading, ends the run after the
// usage text with the role's failure; `place` is its path, or the argument
// that named none. An error a reader found in a file is raised on with the
// file's path: the reader, which reads bytes, knows only the line.
[[noreturn]] void file_failure(Platform& platform, const FileRole& role, std::string_view verb,
                               std::string place, std::string_view reason);
[[noreturn]] void empty_path_failure(Platform& platform, const FileRole& role,
                                     std::string argument);
[[noreturn]] void error_in_file(const FatalError& found, std::string path);
// The run's error for `failure`, which ended the reading of the file at
// `path`: the file's own where it cannot be read, or the one a reader
// found in it.
[[noreturn]] void raise_file_error(Platform& platform, const FileRole& role,
                                   const std::string& path, std::exception_ptr failure);

// Hands the file at `path`, open, to `reader`. Warnings and errors found
// while reading are placed in that file.
template <typename Reader>
void read_opened(Platform& platform, RunState& state, ByteSource& file, const std::string& path,
                 const FileRole& role, Reader&& reader) {
  state.diagnostics.begin_file(path, role.name_each_place);
  try {
    reader(file);
  } catch (...) {
    raise_file_error(platform, role, path, std::current_exception());
  }
}

// Opens the file at `path` and hands it to `reader`. `argument` is the
// command-line argument that gave the path; `hint` ends the message of a
// file that cannot be opened.
template <typename Reader>
void read_file(Platform& platform, RunState& state, const std::string& path,
               const std::string& argument, const FileRole& role, Reader&& reader,
               std::string_view hint = {}) {
  std::string reason;
  std::unique_ptr<ByteSource> file = platform.files.open(path, reason);
  if (file == nullptr) {
    if (path.empty()) empty_path_failure(platform, role, argument);
    file_failure(platform, role, "cannot open", path, reason + std::string(hint));
  }
  read_opened(platform, state, *file, path, role, reader);
}

// Reads standard input as a log, named so in the diagnostics. What follows
// the 0x1A that ended a reading before is passed over first, as a file it
// is redirected from is left at its end: a pipe, too, then has nothing more
// for the log, whenever its writer's last bytes arrive.
template <typename Reader>
void read_standard_input(Platform& platform, RunState& state, Reader&& reader) {
  std::string reason;
  std::unique_ptr<ByteSource> file = platform.files.open_standard_input(reason);
  if (file == nullptr) file_failure(platform, k_log_file, "cannot open", k_standard_input, reason);
  EndWatch watched(*file);
  read_opened(platform, state, watched, k_standard_input, k_log_file, [&](ByteSource& source) {
    if (state.input_rest_unread) pass_over_rest(source);
    reader(source);
  });
  state.input_rest_unread = !watched.ended();
}

}  // namespace tavrin
