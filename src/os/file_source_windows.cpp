// A file opened for reading on Windows, through the system's handle.
#include "os/file_source_windows.h"

#include <cstdint>
#include <optional>

#include "os/windows_text.h"

namespace tavrin {

namespace {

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
class WindowsFileSource : public ByteSource, public PositionalSource {
 public:
  WindowsFileSource(HANDLE handle, bool on_disk, std::uint64_t start, std::uint64_t size,
                    std::optional<FileIdentity> identity, bool standard_input)
      : handle_(handle),
        on_disk_(on_disk),
        standard_input_(standard_input),
        start_(start),
        size_(size),
        identity_(identity) {}
  ~WindowsFileSource() override {
    if (on_disk_ && standard_input_) SetFilePointerEx(handle_, LARGE_INTEGER{}, nullptr, FILE_END);
    CloseHandle(handle_);
  }
  WindowsFileSource(const WindowsFileSource&) = delete;
  WindowsFileSource& operator=(const WindowsFileSource&) = delete;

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

}  // namespace

std::unique_ptr<ByteSource> windows_file_source(HANDLE handle, bool standard_input) {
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
    identity = FileIdentity{
        information.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
  }
  return std::make_unique<WindowsFileSource>(handle, on_disk, start, length, identity,
                                             standard_input);
}

}  // namespace tavrin
