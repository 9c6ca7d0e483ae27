// Deletion by path. The entry is opened itself (a link as a link) and deleted through
// its handle, after the same checks Windows makes, made here first so that the answer
// is the same where the system would let a deletion through (Wine running as root).
#include "runtime/os/win32/removal.h"

#include <algorithm>

#include "runtime/os/win32/folder_reader.h"

namespace os::win32 {

namespace {

bool is_link(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// Whether the open handle is the entry the path names in its folder, not a file a link
// there leads to. The folders above are followed, as a path is.
bool opened_itself(HANDLE opened, const std::wstring& path) {
  const std::size_t cut = path.find_last_of(L'\\');
  if (cut == std::wstring::npos) return false;
  std::wstring folder = path.substr(0, cut);
  if (folder.back() == L':') folder += L'\\';  // a drive's root
  Handle parent(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return parent.valid() && is_entry_of(opened, parent.get(), std::wstring_view(path).substr(cut + 1));
}

// Opens the entry at path for deletion as the attributes describe it. A link that
// opens as something else, or an open that reached another file than the entry, was
// followed (Wine follows every link): refused with 5, so that nothing behind a link is
// ever deleted.
Result<Handle> open_for_deletion(const std::wstring& path, DWORD attributes, DWORD more_access) {
  Handle handle(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | more_access,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) return Result<Handle>::failure(last_error());
  DWORD opened = 0;
  if (!handle_attributes(handle.get(), opened)) return Result<Handle>::failure(last_error());
  if (is_link(opened) != is_link(attributes) || !opened_itself(handle.get(), path))
    return Result<Handle>::failure(code::access_denied);
  return handle;
}

bool holds_entries(HANDLE folder, WinCode& failure) {
  auto inside = read_folder(folder);
  if (!inside.ok()) {
    failure = inside.code();
    return true;
  }
  return std::any_of(inside->begin(), inside->end(),
                     [](const ListedEntry& entry) { return entry.name != L"." && entry.name != L".."; });
}

}  // namespace

WinCode delete_file_at(const std::string& spelled) {
  auto path = system_path(spelled);
  if (!path.ok()) return path.code();
  const DWORD attributes = GetFileAttributesW(path->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
  // DeleteFile refuses folders (a link to one is no folder) and read-only entries.
  if (!is_link(attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return code::access_denied;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return code::access_denied;
  auto handle = open_for_deletion(path.value(), attributes, 0);
  if (!handle.ok()) return handle.code();
  return delete_through(handle->get());
}

WinCode remove_folder_at(const std::string& spelled) {
  auto path = system_path(spelled);
  if (!path.ok()) return path.code();
  const DWORD attributes = GetFileAttributesW(path->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
  // RemoveDirectory removes a link to a folder as a link and refuses any other link.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return code::directory;
  if (!is_link(attributes) && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return code::access_denied;
  auto handle = open_for_deletion(path.value(), attributes, is_link(attributes) ? 0 : FILE_LIST_DIRECTORY);
  if (!handle.ok()) return handle.code();
  // Windows refuses a folder that still holds entries; Wine may accept it and then
  // quietly keep it, so the folder is read through the handle first.
  WinCode failure = code::ok;
  if (!is_link(attributes) && holds_entries(handle->get(), failure))
    return failure != code::ok ? failure : code::dir_not_empty;
  return delete_through(handle->get());
}

WinCode make_folder_at(const std::string& spelled) {
  auto path = system_path(spelled);
  if (!path.ok()) return path.code();
  return CreateDirectoryW(path->c_str(), nullptr) ? code::ok : last_error();
}

}  // namespace os::win32
