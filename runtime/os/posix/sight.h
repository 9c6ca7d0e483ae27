#pragma once

#include "runtime/os/posix/posix_internal.h"

namespace os::posix {

// Whether a file system type (statfs's f_type) is one that other machines use too;
// `mount_type` is the type the mount table gives, which tells a FUSE file system on a
// local disk ("fuseblk") from one that reaches a server.
bool network_file_system_type(unsigned long type, const std::string& mount_type);

// Platform::open_file_sight.
OpenFileSight open_file_sight(const std::string& folder);

}  // namespace os::posix
