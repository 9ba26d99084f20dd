// UTF-8 and UTF-16, and the system's words for an error, on Windows.
#include "os/windows_text.h"

#include <cerrno>
#include <cstring>

namespace tavrin {

// Both conversions of one text must use the same flags and sizes: the first measures, the second
// fills, and a different count is reported as failure.
bool widen(const std::string& text, std::wstring& wide) {
  wide.clear();
  // The API treats a zero-length input as an error, so empty text has to succeed before it is
  // asked.
  if (text.empty()) return true;
  // Without MB_ERR_INVALID_CHARS malformed bytes would be replaced and the conversion would still
  // succeed.
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return false;
  wide.resize(static_cast<std::size_t>(length));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                             static_cast<int>(text.size()), wide.data(), length) == length;
}

std::string narrow(const wchar_t* wide, std::size_t size) {
  if (size == 0) return {};
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(size), text.data(), length, nullptr,
                      nullptr);
  return text;
}

std::string message_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return std::strerror(EACCES);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::strerror(ENOSPC);
    default:
      break;
  }
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the call store a pointer here, hence the cast of its
  // address; the buffer is freed with LocalFree once narrowed. Inserts such as %1 stay as written,
  // since no arguments are passed.
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message;
  if (length > 0 && text != nullptr) message = narrow(text, length);
  if (text != nullptr) LocalFree(text);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
    message.pop_back();
  }
  // Covers codes the system has no text for, and texts that were blank once trimmed.
  if (message.empty()) message = "system error " + std::to_string(error);
  return message;
}

}  // namespace tavrin
