/*
 * Declares renaming an entry by spelled paths, replacing only when asked.
 */
#pragma once

#include "runtime/os/posix/posix_internal.h"

namespace os::posix {

// Both parent folders are synced before success returns.
WinCode rename_entry_at(const std::string& from, const std::string& to, Platform::Replace replace);

}  // namespace os::posix
