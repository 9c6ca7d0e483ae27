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

// Every entry of the open folder, "." and ".." included, in the file system's order.
Result<std::vector<ListedEntry>> read_folder(HANDLE folder);

// Opens the entry `name` of the open folder, never following a link it names itself.
// The share mode lets others read, write and delete meanwhile, as a deletion must.
Result<Handle> open_relative(HANDLE folder, std::wstring_view name, ACCESS_MASK access, ULONG options,
                             ULONG share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);

}  // namespace os::win32
