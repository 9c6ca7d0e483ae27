#pragma once

#include "runtime/os/win32/win32_internal.h"

namespace os::win32 {

WinCode delete_file_at(const std::string& spelled);
WinCode remove_folder_at(const std::string& spelled);
WinCode make_folder_at(const std::string& spelled);

}  // namespace os::win32
