#include <memory>

#include "runtime/os/win32/file.h"

namespace os::win32 {

namespace {

bool empties_existing(Disposition disposition) {
  return disposition == Disposition::create_always || disposition == Disposition::truncate_existing;
}

// A file is never written, emptied or created through a link: the tool writes logs
// and tables where outside programs could plant one, and a line or a new table must
// not land in whatever the link points at. Reading through a link is harmless.
bool writes(Access access, Disposition disposition) {
  return access != Access::read || empties_existing(disposition);
}

DWORD desired_access(Access access) {
  switch (access) {
    case Access::read:
      return GENERIC_READ;
    case Access::write:
      return GENERIC_WRITE;
    case Access::read_write:
      return GENERIC_READ | GENERIC_WRITE;
  }
  return GENERIC_READ;
}

DWORD creation(Disposition disposition) {
  switch (disposition) {
    case Disposition::open_existing:
      return OPEN_EXISTING;
    case Disposition::open_always:
      return OPEN_ALWAYS;
    case Disposition::create_new:
      return CREATE_NEW;
    case Disposition::create_always:
      return CREATE_ALWAYS;
    case Disposition::truncate_existing:
      return TRUNCATE_EXISTING;
  }
  return OPEN_EXISTING;
}

// Windows refuses these itself; they are checked before the open so that the answer is
// the same where the system would let them through (Wine running as root writes to a
// read-only file and recreates a hidden one).
WinCode refuse_existing(DWORD attributes, Access access, Disposition disposition) {
  if (disposition == Disposition::create_new) return code::ok;  // the system answers 80
  const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (link && writes(access, disposition)) return code::access_denied;
  if (!link && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return code::access_denied;
  if (writes(access, disposition) && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return code::access_denied;
  if (disposition == Disposition::create_always &&
      (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0)
    return code::access_denied;
  return code::ok;
}

// What was opened must be a file on a disk: not a folder, a device or a pipe, and, for
// writing, not a link that appeared after the check above.
WinCode refuse_opened(HANDLE handle, bool for_writing) {
  if (GetFileType(handle) != FILE_TYPE_DISK) return code::access_denied;
  DWORD attributes = 0;
  if (!handle_attributes(handle, attributes)) return last_error();
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return code::access_denied;
  if (for_writing && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return code::access_denied;
  return code::ok;
}

// Why CreateFileW failed. Another open's read view keeps Windows from emptying a file;
// Windows checks the share mode first, so an exclusive open of a file someone has open
// is refused with 32 whatever it would do next. Wine looks at the views first and
// answers 1224 there; the answer is Windows' own.
WinCode open_failure(DWORD sharing) {
  const WinCode error = last_error();
  if (error == ERROR_USER_MAPPED_FILE && sharing == 0) return ERROR_SHARING_VIOLATION;
  return error;
}

}  // namespace

Result<File> open_win32_file(const std::string& spelled, Access access, Share share,
                             Disposition disposition) {
  auto path = system_path(spelled);
  if (!path.ok()) return Result<File>::failure(path.code());
  const DWORD attributes = GetFileAttributesW(path->c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    WinCode refusal = refuse_existing(attributes, access, disposition);
    if (refusal != code::ok) return Result<File>::failure(refusal);
  }
  const bool for_writing = writes(access, disposition);
  const DWORD sharing = share == Share::shared ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | (for_writing ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  Handle handle(CreateFileW(path->c_str(), desired_access(access), sharing, nullptr, creation(disposition),
                            flags, nullptr));
  if (!handle.valid()) return Result<File>::failure(open_failure(sharing));
  WinCode refusal = refuse_opened(handle.get(), for_writing);
  if (refusal != code::ok) return Result<File>::failure(refusal);
  return File(std::make_unique<Win32File>(std::move(handle), access, share == Share::shared));
}

}  // namespace os::win32
