#include "runtime/os/posix/network_mounts.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

#include <fstream>
#include <sstream>

#include "runtime/os/posix/posix_internal.h"

namespace os::posix {

namespace {

// File system types whose files other machines open too, as statfs reports them.
constexpr unsigned long nfs = 0x6969, smb1 = 0x517B, cifs = 0xFF534D42, smb2 = 0xFE534D42, afs = 0x5346414F,
                        kafs = 0x6B414653, coda = 0x73757245, ncp = 0x564C, ceph = 0x00C36400,
                        v9fs = 0x01021997, gfs2 = 0x01161970, ocfs2 = 0x7461636F;
constexpr unsigned long fuse = 0x65735546;

// The type the mount table gives the mount a device number belongs to ("" when unknown).
std::string mount_type_of(dev_t device) {
  std::ifstream table("/proc/self/mountinfo");
  const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string id, parent, numbers;
    fields >> id >> parent >> numbers;
    if (numbers != wanted) continue;
    const std::size_t separator = line.find(" - ");
    if (separator == std::string::npos) return std::string();
    std::istringstream rest(line.substr(separator + 3));
    std::string type;
    rest >> type;
    return type;
  }
  return std::string();
}

}  // namespace

bool network_file_system_type(unsigned long type, const std::string& mount_type) {
  switch (type) {
    case nfs:
    case smb1:
    case cifs:
    case smb2:
    case afs:
    case kafs:
    case coda:
    case ncp:
    case ceph:
    case v9fs:
    case gfs2:
    case ocfs2:
      return true;
    case fuse:
      // A FUSE file system on a disk of this machine says so; any other may be a
      // client of a server (sshfs, smbnetfs and the like), and is taken for one.
      return mount_type != "fuseblk";
    default:
      return false;
  }
}

bool on_network_file_system(const std::string& folder) {
  auto found = existing_path(folder);
  struct statfs info {};
  struct stat own {};
  if (!found.ok() || statfs(found->c_str(), &info) != 0 || stat(found->c_str(), &own) != 0) return false;
  const auto type = static_cast<unsigned long>(info.f_type);
  return network_file_system_type(type, type == fuse ? mount_type_of(own.st_dev) : std::string());
}

}  // namespace os::posix
