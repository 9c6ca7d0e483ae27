#include "runtime/os/win32/folder_reader.h"

#include <winternl.h>

namespace os::win32 {

namespace {

// STATUS_DELETE_PENDING, which the system's translation makes 5 (access denied).
constexpr NTSTATUS delete_pending_status = static_cast<NTSTATUS>(0xC0000056);

ListedEntry listed_from(const FILE_ID_BOTH_DIR_INFO& found) {
  ListedEntry entry;
  entry.name.assign(found.FileName, found.FileNameLength / sizeof(wchar_t));
  entry.attributes = found.FileAttributes;
  entry.size = static_cast<std::uint64_t>(found.EndOfFile.QuadPart);
  entry.modified.dwLowDateTime = found.LastWriteTime.LowPart;
  entry.modified.dwHighDateTime = static_cast<DWORD>(found.LastWriteTime.HighPart);
  entry.index = static_cast<std::uint64_t>(found.FileId.QuadPart);
  return entry;
}

// Every entry the open folder gives from the start of its enumeration.
Result<std::vector<ListedEntry>> enumerate(HANDLE folder) {
  using Listing = Result<std::vector<ListedEntry>>;
  std::vector<std::uint64_t> buffer(64 * 1024 / sizeof(std::uint64_t));  // entries are 8-byte aligned
  const auto bytes = static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t));
  std::vector<ListedEntry> entries;
  FILE_INFO_BY_HANDLE_CLASS batch = FileIdBothDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(folder, batch, buffer.data(), bytes)) {
    const auto* at = reinterpret_cast<const unsigned char*>(buffer.data());
    for (;;) {
      const auto& found = *reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      entries.push_back(listed_from(found));
      if (found.NextEntryOffset == 0) break;
      at += found.NextEntryOffset;
    }
    batch = FileIdBothDirectoryInfo;
  }
  if (GetLastError() != ERROR_NO_MORE_FILES) return Listing::failure(last_error());
  return entries;
}

}  // namespace

Result<std::vector<ListedEntry>> read_folder(HANDLE folder) {
  // Wine reads a folder's names once for each open of it: a restarted enumeration of the
  // same handle gives them again, without the entries made since (through this handle or
  // any other), and a look-up would miss a folder it has just made. A new open of the
  // folder itself, the empty name relative to its handle, reads what it holds now.
  auto again = open_relative(folder, L"", FILE_LIST_DIRECTORY, FILE_DIRECTORY_FILE);
  if (!again.ok()) return Result<std::vector<ListedEntry>>::failure(again.code());
  return enumerate(again->get());
}

Result<Handle> open_relative(HANDLE folder, std::wstring_view name, ACCESS_MASK access, ULONG options,
                             ULONG disposition, ULONG share) {
  // Win32 opens only by path; the native open takes a folder handle as the root, so
  // the name is looked up in exactly this folder. Its status becomes the Windows code
  // through the system's own translation, the one behind GetLastError.
  UNICODE_STRING text;
  text.Buffer = const_cast<wchar_t*>(name.data());
  text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES where;
  InitializeObjectAttributes(&where, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK outcome{};
  HANDLE opened = nullptr;
  const NTSTATUS status = NtCreateFile(
      &opened, access | SYNCHRONIZE, &where, &outcome, nullptr, 0, share, disposition,
      options | FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr,
      0);
  if (status == delete_pending_status) return Result<Handle>::failure(code::delete_pending);
  if (status < 0) {
    const ULONG error = RtlNtStatusToDosError(status);
    return Result<Handle>::failure(error == 0 ? code::gen_failure : static_cast<WinCode>(error));
  }
  return Handle(opened);
}

}  // namespace os::win32
