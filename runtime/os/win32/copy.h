#pragma once

#include "runtime/os/win32/win32_internal.h"

namespace os::win32 {

// The Windows replacement of the file copy (see os::Replace): a temporary file beside the
// target put in its place with ReplaceFileW, which keeps the target's attributes and
// security (MoveFileExW for a new target). ReplaceFileW opens the target itself, which
// `held`, an exclusive open, would refuse: it is let go just before that one call.
WinCode replace_target(FileHandle& source, const std::string& target_spelled, File held);

}  // namespace os::win32
