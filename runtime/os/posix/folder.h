#pragma once

#include "runtime/os/posix/posix_internal.h"

namespace os::posix {

// The open of Platform::open_folder.
Result<Folder> open_folder_at(const std::string& spelled);

}  // namespace os::posix
