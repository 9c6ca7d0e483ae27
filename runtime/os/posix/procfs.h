// Reading the kernel's /proc: process ids, small texts and the files a process holds
// through its descriptors.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "runtime/os/posix/posix_internal.h"

namespace os::posix {

// Whether a /proc entry's name is a process id.
bool is_pid(const char* name);
// The whole text of a small file such as /proc/PID/status; "" when it cannot be read.
std::string read_small_file(const std::string& path);

// How a look through one process's open descriptors ended.
enum class DescriptorLook {
  finished,  // every descriptor that could be examined was visited
  stopped,   // the visitor asked to stop
  refused,   // this process may not look into that one
};

// Calls visit(info) with the stat data of each file a process holds open (its /proc
// folder open as `process_folder`), until visit returns true. A process that ended
// meanwhile, or closed a descriptor, simply has fewer.
template <class Visit>
DescriptorLook look_through_descriptors(int process_folder, Visit visit) {
  const int folder = openat(process_folder, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0)
    return errno == EACCES || errno == EPERM ? DescriptorLook::refused : DescriptorLook::finished;
  OpenDir descriptors(fdopendir(folder));
  if (!descriptors) {
    close(folder);
    return DescriptorLook::finished;
  }
  struct stat info {};
  while (const dirent* fd = readdir(descriptors.get())) {
    if (fd->d_name[0] == '.') continue;
    if (fstatat(folder, fd->d_name, &info, 0) != 0) {
      if (errno == EACCES || errno == EPERM) return DescriptorLook::refused;
      continue;
    }
    if (visit(info)) return DescriptorLook::stopped;
  }
  return DescriptorLook::finished;
}

}  // namespace os::posix
