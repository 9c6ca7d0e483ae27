// Pieces of the Win32 platform shared between its source files. Nothing outside
// runtime/os/win32 includes this header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/os/os.h"

namespace os::win32 {

// The calling thread's last error. Never 0: a call that failed without saying why must
// not read as success.
WinCode last_error();

// An open handle, closed when it goes out of scope.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept : handle_(other.release()) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = other.release();
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
  void reset() {
    if (valid()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Names between the runtime's code page and UTF-16, through the system's conversion.
// A character the code page lacks becomes "?" when it is above 255 and its low byte
// otherwise; no similar-looking character is ever put in its place.
std::wstring to_wide(std::string_view text);
std::string to_narrow(std::wstring_view text);

// The system's form of a spelled path: absolute, "\"-separated, without "." and ".."
// and with the long-path prefix ("\\?\C:\..." or "\\?\UNC\server\share\..."), so that
// no length limit and no reserved device name stands between the tool and a file.
Result<std::wstring> system_path(const std::string& spelled);

// Whether a single entry name can reach a file: names holding a separator, a wildcard
// or another character Windows refuses in names (a "?" left by the name conversion
// among them) cannot.
bool is_valid_entry_name(std::wstring_view name);

// Attribute bits from the native ones. A reparse point is a link (L) and never a
// folder (D): the layer never enters one.
unsigned attributes_from(DWORD native);
LocalDateTime to_local(const FILETIME& utc);
DirEntry entry_from(std::wstring_view name, DWORD native, std::uint64_t size, const FILETIME& modified);

// The attributes of an open handle as the system sees it (FileAttributeTagInfo).
bool handle_attributes(HANDLE handle, DWORD& attributes);
// Which file an open handle is: volume serial number and file index.
Result<FileId> handle_id(HANDLE handle);

// Deletes what an open handle names (opened with DELETE access): removed for good when
// the system offers it, otherwise when the last handle to it closes.
WinCode delete_through(HANDLE handle);

}  // namespace os::win32
