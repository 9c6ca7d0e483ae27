/*
 * Listing a folder by its spelled path, and describing one entry in it.
 */
#pragma once

#include <vector>

#include "runtime/os/win32/win32_internal.h"

namespace os::win32 {

Result<std::vector<DirEntry>> list_folder(const std::string& spelled);
Result<DirEntry> describe_entry(const std::string& spelled);

}  // namespace os::win32
