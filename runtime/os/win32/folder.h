#pragma once

#include "runtime/os/win32/folder_reader.h"

namespace os::win32 {

// The open of Platform::open_folder.
Result<Folder> open_folder_at(const std::string& spelled);

}  // namespace os::win32
