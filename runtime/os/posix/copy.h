#pragma once

#include "runtime/os/posix/posix_internal.h"

namespace os::posix {

WinCode copy_over(const std::string& source_spelled, const std::string& target_spelled);

}  // namespace os::posix
