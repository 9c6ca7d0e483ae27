/*
 * Renames an entry by spelled path, replacing an existing file only when asked.
 */
#pragma once

#include "runtime/os/win32/win32_internal.h"

namespace os::win32 {

WinCode rename_entry_at(const std::string& from, const std::string& to, Platform::Replace replace);

}  // namespace os::win32
