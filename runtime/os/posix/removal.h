#pragma once

#include "runtime/os/posix/posix_internal.h"

namespace os::posix {

// Platform::delete_file, remove_dir and make_dir, by spelled path. A file or a link is
// deleted, a folder removed, as Windows names them (DeleteFile, RemoveDirectory).
WinCode delete_file_at(const std::string& spelled);
WinCode remove_folder_at(const std::string& spelled);
WinCode make_folder_at(const std::string& spelled);

}  // namespace os::posix
