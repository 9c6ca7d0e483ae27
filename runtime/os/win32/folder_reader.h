// A folder read and its entries opened through the folder's own handle, never through
// a path: what a handle names stays the same object whatever is renamed or swapped in
// around it while the tool works.
#pragma once

#include <vector>

#include "runtime/os/win32/win32_internal.h"

namespace os::win32 {

struct ListedEntry {
  std::wstring name;
  DWORD attributes = 0;
  std::uint64_t size = 0;
  FILETIME modified{};
  std::uint64_t index = 0;  // the file index the listing reported; 0 where the file system has none
};

// Every entry the open folder holds when asked, "." and ".." included, in the file
// system's order: entries made since an earlier read, through this handle or any other,
// are there too.
Result<std::vector<ListedEntry>> read_folder(HANDLE folder);

// What the native open shares with others: reading, writing and deleting, as a deletion
// or a read beside the suite's programs must; or nothing.
inline constexpr ULONG share_everything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
inline constexpr ULONG share_nothing = 0;

// Opens the entry `name` of the open folder, never following a link it names itself;
// `disposition` is the native one (FILE_OPEN: it must exist; FILE_CREATE: it must not,
// 183 otherwise). An entry deleted already whose name stays while another program holds
// it is 303, where the system's own translation would say 5.
Result<Handle> open_relative(HANDLE folder, std::wstring_view name, ACCESS_MASK access, ULONG options,
                             ULONG disposition = FILE_OPEN, ULONG share = share_everything);

}  // namespace os::win32
