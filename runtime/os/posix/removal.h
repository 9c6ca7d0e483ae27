#pragma once

#include "runtime/os/posix/posix_internal.h"

namespace os::posix {

WinCode delete_entry(const std::string& spelled);
WinCode remove_folder(const std::string& spelled);
WinCode make_folder(const std::string& spelled);

}  // namespace os::posix
