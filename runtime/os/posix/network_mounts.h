// Mounts whose files other machines use too (SMB/CIFS, NFS and the like): their programs'
// opens are never seen from this machine.
#pragma once

#include <string>

namespace os::posix {

// Whether a file system type (statfs's f_type) is one that other machines use too;
// `mount_type` is the type the mount table gives, which tells a FUSE file system on a
// local disk ("fuseblk") from one that reaches a server.
bool network_file_system_type(unsigned long type, const std::string& mount_type);

// Whether the folder a spelled path names lies on such a mount; false when it cannot be
// examined.
bool on_network_file_system(const std::string& folder);

}  // namespace os::posix
