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

namespace {

// Whether `path` may name something other than a file on disk, which
// opening would reach: a name in the device space or on another machine
// (\\.\pipe\x, \\?\pipe\x, \\host\pipe\x, all read in their turn, if
// file shares with them), or a device's reserved name (CON, NUL, COM1 ...),
// with or without an extension.
bool may_be_device(const std::string& path) {
  const auto slash = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() >= 2 && slash(path[0]) && slash(path[1])) return true;
  std::size_t from = path.size();
  while (from > 0 && !slash(path[from - 1]) && path[from - 1] != ':') --from;
  std::string stem = path.substr(from, path.find('.', from) - from);
  while (!stem.empty() && (stem.back() == ' ')) stem.pop_back();
  for (char& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" ||
      stem == "CONOUT$") {
    return true;
  }
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
         stem[3] >= '0' && stem[3] <= '9';
}

}  // namespace

// Only a file on disk: opened ahead and closed again, a pipe would leave
// its writer with nothing to write to, and a device would be opened out
// of its turn.
std::unique_ptr<ByteSource> DiskFiles::open_ahead(const std::string& path) {
  if (may_be_device(path)) return nullptr;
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
