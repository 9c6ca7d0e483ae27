#pragma once

#include "runtime/os/win32/win32_internal.h"

namespace os::win32 {

// Platform::copy_file, and with `unchanged_from` Platform::copy_file_if_unchanged.
WinCode copy_over(const std::string& source_spelled, const std::string& target_spelled,
                  const std::string* unchanged_from = nullptr);

}  // namespace os::win32
