#pragma once

#include "runtime/os/win32/win32_internal.h"

namespace os::win32 {

// Platform::delete_file, remove_dir and make_dir, by spelled path. A file or a link is
// deleted, a folder removed, as Windows names them (DeleteFile, RemoveDirectory).
WinCode delete_file_at(const std::string& spelled);
WinCode remove_folder_at(const std::string& spelled);
WinCode make_folder_at(const std::string& spelled);

}  // namespace os::win32
