#pragma once

#include "runtime/os/posix/posix_internal.h"

namespace os::posix {

// Platform::open_file_sight.
OpenFileSight open_file_sight(const std::string& folder);

}  // namespace os::posix
