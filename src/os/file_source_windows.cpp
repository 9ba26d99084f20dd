// The program's view of a Windows system. Paths and arguments travel as
// UTF-8 through the program and meet the system as UTF-16; files are read
// and standard output and error written through the system's handles, so
// no C library text mode turns a line feed into CR LF.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <optional>

#include "os/system.h"
#include "os/terminal.h"
#include "os/windows_api.h"

#include <shellapi.h>  // after windows.h, which it needs

namespace tavrin {

namespace {

// The most one ReadFile or WriteFile call is asked for: well inside a DWORD.
constexpr std::size_t k_call_limit = std::size_t{1} << 30;

// How much of `size` one call is asked for.
DWORD call_size(std::size_t size) { return static_cast<DWORD>(size < k_call_limit ? size : k_call_limit); }

// UTF-8 to UTF-16. False when `text` is not valid UTF-8.
bool widen(const std::string& text, std::wstring& wide) {
  wide.clear();
  if (text.empty()) return true;
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return false;
  wide.resize(static_cast<std::size_t>(length));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                             wide.data(), length) == length;
}

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string narrow(const wchar_t* wide, std::size_t size) {
  if (size == 0) return {};
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(size), text.data(), length, nullptr, nullptr);
  return text;
}

// The system's words for `error`, in UTF-8, without the line end the
// system puts after them. The everyday errors of opening and writing get
// the C library's words, so that a diagnostic reads the same on every
// system.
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
  if (message.empty()) message = "system error " + std::to_string(error);
  return message;
}

bool is_directory(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A file opened for reading. A file on disk is read at offsets only (a
// read names its offset; the file pointer is never relied on), so that
// reads at any offset, on several threads, and the front-to-back reading
// leave each other alone; anything else (a pipe, a console) front to back.
// Offsets count from `start`, where the file stood when it was handed over
// (0 but for a standard input redirected from a file read in part before).
// Bytes are read through the handle as they are: no C library text mode
// stands between, for standard input neither.
// A standard input on disk is left at its end when closed, as a pipe is,
// however it was read: a second "-" then reads nothing.
class FileSource : public ByteSource, public PositionalSource {
 public:
  FileSource(HANDLE handle, bool on_disk, std::uint64_t start, std::uint64_t size,
             std::optional<FileIdentity> identity, bool standard_input)
      : handle_(handle),
        on_disk_(on_disk),
        standard_input_(standard_input),
        start_(start),
        size_(size),
        identity_(identity) {}
  ~FileSource() override {
    if (on_disk_ && standard_input_) SetFilePointerEx(handle_, LARGE_INTEGER{}, nullptr, FILE_END);
    CloseHandle(handle_);
  }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::size_t read(char* buffer, std::size_t size) override {
    if (on_disk_) {
      const std::size_t n = read_once(next_, buffer, size);
      next_ += n;
      return n;
    }
    DWORD done = 0;
    const DWORD wanted = call_size(size);
    if (ReadFile(handle_, buffer, wanted, &done, nullptr)) return done;
    const DWORD error = GetLastError();
    // The writing end of a pipe closed: the end of its data.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    throw ReadFailure(message_of(error));
  }

  const PositionalSource* positional() const override { return on_disk_ ? this : nullptr; }

  std::optional<FileIdentity> identity() const override { return identity_; }

  std::uint64_t size() const override { return size_; }

  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) const override {
    std::size_t done = 0;
    while (done < size) {
      const std::size_t n = read_once(offset + done, buffer + done, size - done);
      if (n == 0) break;
      done += n;
    }
    return done;
  }

 private:
  // One read at `offset`; 0 at the end of the file.
  std::size_t read_once(std::uint64_t offset, char* buffer, std::size_t size) const {
    offset += start_;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD done = 0;
    const DWORD wanted = call_size(size);
    if (ReadFile(handle_, buffer, wanted, &done, &at)) return done;
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    throw ReadFailure(message_of(error));
  }

  HANDLE handle_;
  bool on_disk_;
  bool standard_input_;
  std::uint64_t start_;
  std::uint64_t size_;  // from `start` to the end
  std::uint64_t next_ = 0;  // where read() goes on
  std::optional<FileIdentity> identity_;  // a file on disk: its volume and index
};

// The source of the open `handle`, which it closes. Standard input may
// stand inside a file on disk, which is then read from there.
std::unique_ptr<ByteSource> source_of(HANDLE handle, bool standard_input) {
  LARGE_INTEGER size{};
  const bool on_disk = GetFileType(handle) == FILE_TYPE_DISK && GetFileSizeEx(handle, &size);
  std::uint64_t start = 0;
  std::uint64_t length = on_disk ? static_cast<std::uint64_t>(size.QuadPart) : 0;
  LARGE_INTEGER at{};
  if (on_disk && standard_input && SetFilePointerEx(handle, LARGE_INTEGER{}, &at, FILE_CURRENT) &&
      at.QuadPart > 0) {
    start = static_cast<std::uint64_t>(at.QuadPart);
    length = length > start ? length - start : 0;
  }
  std::optional<FileIdentity> identity;
  BY_HANDLE_FILE_INFORMATION information{};
  if (on_disk && GetFileInformationByHandle(handle, &information)) {
    identity = FileIdentity{information.dwVolumeSerialNumber,
                            (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) |
                                information.nFileIndexLow};
  }
  return std::make_unique<FileSource>(handle, on_disk, start, length, identity, standard_input);
}

// Writes `rule` to the console on standard output through the
// wide-character call, as rule_in_wide() gives it. A console shows wide
// characters whatever its code page, which is never changed, so nothing is
// left to restore when the run ends early. False when the console did not
// take all of it.
bool write_rule_to_console(std::string_view rule) {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const std::wstring wide = rule_in_wide(rule);
  std::size_t done = 0;
  while (done < wide.size()) {
    DWORD written = 0;
    if (WriteConsoleW(handle, wide.data() + done, static_cast<DWORD>(wide.size() - done), &written,
                      nullptr) == 0 ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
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
    reason = error == ERROR_ACCESS_DENIED && is_directory(wide) ? std::strerror(EISDIR) : message_of(error);
    return nullptr;
  }
  return source_of(handle, false);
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
  return source_of(handle, true);
}

bool DiskFiles::names_file(const std::string& path) {
  std::wstring wide;
  if (!widen(path, wide)) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string DiskFiles::relative_path(const std::string& path) {
  std::wstring wide;
  if (!widen(path, wide)) return {};
  // By the names alone: a link is not followed to where it points.
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  if (error) return {};
  const std::filesystem::path relative =
      std::filesystem::absolute(std::filesystem::path(wide), error).lexically_normal().lexically_relative(here);
  if (error) return {};
  const std::u8string text = relative.u8string();
  return std::string(text.begin(), text.end());
}

namespace {

// Whether the stream is a console: the system answers GetConsoleMode for
// its handle. A redirection to a file or a pipe is not.
bool is_console(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

bool is_terminal(StandardStream stream) {
  return is_console(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool standard_input_is_terminal() { return is_console(STD_INPUT_HANDLE); }

// A console shows the rules whatever the locale's character set.
StreamSink::StreamSink(StandardStream stream, bool)
    : stream_(stream), terminal_rules_(stream == StandardStream::Output && is_terminal(stream)) {}

void StreamSink::write_rule(std::string_view rule) {
  if (!terminal_rules_) {
    write(rule);
    return;
  }
  drain();  // what came before the rule reaches the console first
  if (!failed_ && !write_rule_to_console(rule)) failed_ = true;
}

std::string StreamSink::failure() const {
  return failure_ != 0 ? message_of(static_cast<DWORD>(failure_)) : "";
}

void StreamSink::drain() {
  if (buffer_.empty()) return;
  // A program started without the stream (from a window) has no handle.
  const HANDLE handle = GetStdHandle(stream_ == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) failed_ = true;
  std::size_t done = 0;
  while (!failed_ && done < buffer_.size()) {
    DWORD written = 0;
    if (!WriteFile(handle, buffer_.data() + done, call_size(buffer_.size() - done), &written, nullptr) ||
        written == 0) {
      failure_ = static_cast<int>(GetLastError());
      failed_ = true;
      break;
    }
    done += written;
  }
  buffer_.clear();
}

LocalTime local_time_now() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wHour, now.wMinute, now.wMonth, now.wDay, now.wYear - 1900};
}

// A closed pipe shows as a failed write, which the run reports; there is no
// signal to set up. Opening a file on a drive without its medium fails as
// any other file that cannot be opened, rather than with a dialog box.
void prepare_process_signals() { SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  // The narrow arguments are in the ANSI code page, which cannot hold every
  // name a path may have; the UTF-16 command line can.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(narrow(wide[i], std::wcslen(wide[i])));
  LocalFree(wide);
  return arguments;
}

}  // namespace tavrin
