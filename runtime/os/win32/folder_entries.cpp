#include "runtime/os/win32/folder_entries.h"

#include <winternl.h>

#include <cstring>
#include <vector>

namespace os::win32 {

namespace {

// The attributes a program may set; the others (folder, reparse point, compression and
// the like) the system keeps for itself.
constexpr DWORD settable_attributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
    FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

WinCode rename_through(HANDLE entry, HANDLE folder, std::wstring_view to) {
  const std::size_t name_bytes = to.size() * sizeof(wchar_t);
  std::vector<std::uint64_t> buffer((sizeof(FILE_RENAME_INFO) + name_bytes) / sizeof(std::uint64_t) + 1);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  // The new name is looked up in the folder's own handle, as every entry is: Wine takes
  // a bare name only with the folder it lies in.
  rename->RootDirectory = folder;
  rename->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(rename->FileName, to.data(), name_bytes);
  const auto size = static_cast<ULONG>(buffer.size() * sizeof(std::uint64_t));
  // The native call: Wine's SetFileInformationByHandle takes no rename. NTFS commits a
  // rename to its journal before it answers: nothing is left to flush.
  IO_STATUS_BLOCK outcome{};
  const NTSTATUS status = NtSetInformationFile(entry, &outcome, rename, size, FileRenameInformation);
  if (status >= 0) return code::ok;
  const ULONG error = RtlNtStatusToDosError(status);
  return error == 0 ? code::gen_failure : static_cast<WinCode>(error);
}

WinCode set_time_and_read_only_through(HANDLE entry, const FileTime& modified, bool read_only) {
  FILE_BASIC_INFO basic{};  // a time of 0 stays as it is
  if (!system_time_of(modified, basic.LastWriteTime)) return code::invalid_parameter;
  DWORD attributes = 0;
  if (!handle_attributes(entry, attributes)) return last_error();
  attributes &= settable_attributes;
  attributes = read_only ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~FILE_ATTRIBUTE_READONLY;
  // 0 would leave the attributes as they are.
  basic.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(entry, FileBasicInfo, &basic, sizeof basic) ? code::ok : last_error();
}

}  // namespace os::win32
