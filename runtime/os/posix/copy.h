#pragma once

#include "runtime/os/posix/posix_internal.h"

namespace os::posix {

// Platform::copy_file, and with `unchanged_from` Platform::copy_file_if_unchanged.
WinCode copy_over(const std::string& source_spelled, const std::string& target_spelled,
                  const std::string* unchanged_from = nullptr);

}  // namespace os::posix
