#pragma once

#include "runtime/os/win32/win32_internal.h"

namespace os::win32 {

WinCode copy_over(const std::string& source_spelled, const std::string& target_spelled);

}  // namespace os::win32
