// The files of a Windows system, named in UTF-8 and opened by their UTF-16
// names.
#include "os/disk_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "os/file_source_windows.h"
#include "os/windows_text.h"

namespace tavrin {

namespace {

bool is_directory(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::unique_ptr<ByteSource> DiskFiles::open(const std::string& path, std::string& reason) {
  std::wstring wide;
  if (!widen(path, wide)) {
    reason = message_of(ERROR_NO_UNICODE_TRANSLATION);
    return nullptr;
  }
  // Without backup semantics a directory does not open: the system says
  // access is denied. It is told apart, so that it gets the same words as
  // on other systems.
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    reason = error == ERROR_ACCESS_DENIED && is_directory(wide) ? std::strerror(EISDIR)
                                                                : message_of(error);
    return nullptr;
  }
  return windows_file_source(handle, false);
}

// Only a file on disk. A name in the device space (a named pipe, \\.\pipe\x)
// is left to its turn: opened ahead and closed again, a pipe would leave
// its writer with nothing to write to.
std::unique_ptr<ByteSource> DiskFiles::open_ahead(const std::string& path) {
  const bool device = path.size() >= 4 && (path[0] == '\\' || path[0] == '/') &&
                      (path[1] == '\\' || path[1] == '/') && path[2] == '.' &&
                      (path[3] == '\\' || path[3] == '/');
  if (device) return nullptr;
  std::string reason;
  std::unique_ptr<ByteSource> file = open(path, reason);
  if (file == nullptr || file->positional() == nullptr) return nullptr;
  return file;
}

// A copy of the handle, so that closing the source leaves standard input
// open. A console gives what is typed, up to a Ctrl+Z, which ends the text.
std::unique_ptr<ByteSource> DiskFiles::open_standard_input(std::string& reason) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE handle = nullptr;
  if (input == nullptr || input == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), input, GetCurrentProcess(), &handle, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    reason = input == nullptr || input == INVALID_HANDLE_VALUE ? "no standard input"
                                                               : message_of(GetLastError());
    return nullptr;
  }
  return windows_file_source(handle, true);
}

bool DiskFiles::file_exists(const std::string& path) {
  std::wstring wide;
  if (!widen(path, wide)) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DiskFiles::directory_exists(const std::string& path) {
  std::wstring wide;
  if (!widen(path, wide)) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string DiskFiles::relative_path(const std::string& path) {
  std::wstring wide;
  if (!widen(path, wide)) return {};
  // By the names alone: a link is not followed to where it points.
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  if (error) return {};
  const std::filesystem::path relative =
      std::filesystem::absolute(std::filesystem::path(wide), error)
          .lexically_normal()
          .lexically_relative(here);
  if (error) return {};
  const std::u8string text = relative.u8string();
  return std::string(text.begin(), text.end());
}

// Windows tells no names apart by their case: the file opens by either.
std::string DiskFiles::name_in_other_case(const std::string& name) {
  static_cast<void>(name);
  return {};
}

}  // namespace tavrin
