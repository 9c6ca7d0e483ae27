// MoveFileEx without copying: the rename stays on its volume and reaches the disk
// before the call returns.
#include "runtime/os/win32/rename.h"

namespace os::win32 {

WinCode rename_entry_at(const std::string& from_spelled, const std::string& to_spelled,
                        Platform::Replace replace) {
  auto from = system_path(from_spelled);
  if (!from.ok()) return from.code();
  auto to = system_path(to_spelled);
  if (!to.ok()) return to.code();
  DWORD flags = MOVEFILE_WRITE_THROUGH;
  if (replace == Platform::Replace::file) {
    // Windows replaces neither a folder nor a read-only file; Wine, run as root, would.
    const DWORD existing = GetFileAttributesW(to->c_str());
    if (existing != INVALID_FILE_ATTRIBUTES &&
        (existing & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
      return code::access_denied;
    flags |= MOVEFILE_REPLACE_EXISTING;
  }
  return MoveFileExW(from->c_str(), to->c_str(), flags) ? code::ok : last_error();
}

}  // namespace os::win32
