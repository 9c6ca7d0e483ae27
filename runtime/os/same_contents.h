// Comparing two open files, through the layer: the same on every platform.
#pragma once

#include "runtime/os/os.h"

namespace os {

// Whether two open files hold the same bytes; the code of a read that failed otherwise.
Result<bool> same_contents(FileHandle& one, FileHandle& other);

// The check of Platform::copy_file_if_unchanged: 0 when `target` (nullptr when there is
// none) holds the bytes of `earlier` (its earlier copy, as opened), 1006 when it does
// not, the code of a failed open or read otherwise.
WinCode unchanged_target(FileHandle* target, Result<File> earlier);

}  // namespace os
