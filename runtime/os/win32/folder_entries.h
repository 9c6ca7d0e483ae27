// What an open folder does through the open handle of one of its entries besides
// deleting it: renames it within the folder, sets its time and read-only attribute.
#pragma once

#include "runtime/os/win32/win32_internal.h"

namespace os::win32 {

// Gives the entry open as `entry` (with DELETE access) the name `to` in `folder`, never
// replacing another entry (183).
WinCode rename_through(HANDLE entry, HANDLE folder, std::wstring_view to);

// Sets the modification time and the read-only attribute of the entry open as `entry`
// (with FILE_WRITE_ATTRIBUTES access); its other times and attributes stay.
WinCode set_time_and_read_only_through(HANDLE entry, const FileTime& modified, bool read_only);

}  // namespace os::win32
