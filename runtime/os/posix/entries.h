/*
 * Declares the path-based folder listing and single-entry description.
 */
#pragma once

#include <vector>

#include "runtime/os/posix/posix_internal.h"

namespace os::posix {

Result<std::vector<DirEntry>> list_folder(const std::string& spelled);
Result<DirEntry> describe_entry(const std::string& spelled);

}  // namespace os::posix
