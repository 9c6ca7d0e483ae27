// Pieces of the Win32 platform shared between its source files. Nothing outside
// runtime/os/win32 includes this header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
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

// Names between the system's UTF-16 and system text (see os.h), both ways without
// loss. system_name refuses text that no UTF-16 name gives (invalid UTF-8, a surrogate
// pair spelled as two sequences): such a text reaches no file. wide_with_replacement
// reads each invalid byte as U+FFFD, for texts that only name something (a variable, an
// object) or are shown.
std::optional<std::wstring> system_name(std::string_view text);
std::wstring wide_with_replacement(std::string_view text);
std::string system_text(std::wstring_view wide);

// UTF-16 in the runtime's code page and back, for what is shown or read as 8-bit text
// (log lines, screens, a console's output sent to a file). A character the code page
// lacks becomes "?"; no similar-looking character is ever put in its place.
std::string to_code_page(std::wstring_view wide);
std::wstring from_code_page(std::string_view bytes);

// The system's form of a spelled path: absolute, "\"-separated, without "." and ".."
// and with the long-path prefix ("\\?\C:\..." or "\\?\UNC\server\share\..."), so that
// no length limit and no reserved device name stands between the tool and a file.
Result<std::wstring> system_path(const std::string& spelled);

// Whether a single entry name can reach a file: names holding a separator, a wildcard
// or another character Windows refuses in names cannot.
bool is_valid_entry_name(std::wstring_view name);

// Attribute bits from the native ones. A reparse point is a link (L) and never a
// folder (D): the layer never enters one.
unsigned attributes_from(DWORD native);
LocalDateTime to_local(const FILETIME& utc);
// A file time as the system keeps it (100 ns since 1601 UTC) and as the layer gives it;
// false for a time before 1601, which the system cannot keep.
FileTime exact_time(const FILETIME& utc);
bool system_time_of(const FileTime& exact, LARGE_INTEGER& utc);
DirEntry entry_from(std::wstring_view name, DWORD native, std::uint64_t size, const FILETIME& modified);

// The attributes of an open handle as the system sees it (FileAttributeTagInfo).
bool handle_attributes(HANDLE handle, DWORD& attributes);
// Which file an open handle is: volume serial number and file index.
Result<FileId> handle_id(HANDLE handle);

// Whether the open handle `opened` is the entry `name` of the open folder by the path
// the system resolves it to: on the folder's volume, at the folder's path and that name
// (letters compared without regard to case). Wine opens what a link points to even when
// told to open the link itself, and shows a Unix link to a file as that file, with its
// attributes and file index: only the resolved path tells that the handle reached
// another file than the entry. False when it cannot be told.
bool is_entry_of(HANDLE opened, HANDLE folder, std::wstring_view name);

// Deletes what an open handle names (opened with DELETE access): removed for good when
// the system offers it, otherwise when the last handle to it closes.
WinCode delete_through(HANDLE handle);

}  // namespace os::win32
