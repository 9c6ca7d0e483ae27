// What an open folder does to one of its entries besides listing, deleting and removing
// them: opens it to read, makes it, renames it, sets its time and write permission. Each
// names the entry relative to the open folder and never follows a link in the entry
// itself, as the rest of the folder's calls do. The caller has checked that `name` is a
// single name.
#pragma once

#include "runtime/os/posix/posix_internal.h"

namespace os::posix {

Result<File> open_for_reading_in(int folder, const std::string& name);
Result<File> create_file_in(int folder, const std::string& name);
WinCode make_folder_in(int folder, const std::string& name);
WinCode rename_in(int folder, const std::string& from, const std::string& to);
WinCode set_time_and_read_only_in(int folder, const std::string& name, const FileTime& modified,
                                  bool read_only);

}  // namespace os::posix
