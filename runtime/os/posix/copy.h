#pragma once

#include "runtime/os/posix/posix_internal.h"

namespace os::posix {

// The POSIX replacement of the file copy (see os::Replace): a hidden temporary file beside
// the target, with the target's owner and permissions, renamed over it. The rename opens
// nothing, so `held` (an open of this platform) keeps the target until the new file is in
// place.
WinCode replace_target(FileHandle& source, const std::string& target_spelled, File held);

}  // namespace os::posix
