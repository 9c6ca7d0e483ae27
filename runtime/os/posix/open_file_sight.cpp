// What the layer's checks of other programs' opens cannot see: programs of other users
// whose descriptors this process may not read, programs outside the process namespace
// this process runs in, and every program on another machine.
#include "runtime/os/posix/open_file_sight.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "runtime/os/posix/network_mounts.h"
#include "runtime/os/posix/procfs.h"

namespace os::posix {

namespace {

// The numbers the kernel gives its first process and user namespaces, those of the
// machine itself (the inode of /proc/PID/ns/pid and ns/user; fixed since Linux 3.8).
constexpr ino_t machine_process_namespace = 0xEFFFFFFC, machine_user_namespace = 0xEFFFFFFD;

// Capability numbers of the two that let a process read every other one's descriptors.
constexpr int cap_dac_override = 1, cap_dac_read_search = 2, cap_sys_ptrace = 19;
// The process flag of kernel threads, which hold no files.
constexpr unsigned long kernel_thread_flag = 0x00200000;

bool holds_capability(const std::string& status, int capability) {
  const std::size_t line = status.find("\nCapEff:");
  if (line == std::string::npos) return false;
  const unsigned long long effective = std::strtoull(status.c_str() + line + 8, nullptr, 16);
  return ((effective >> capability) & 1u) != 0;
}

bool in_namespace(const char* link, ino_t wanted) {
  struct stat own {};
  return stat(link, &own) == 0 && own.st_ino == wanted;
}

// Whether /proc lists every process of the machine: this process lives in the machine's
// own process namespace, and the /proc it reads is that namespace's (it knows this
// process by the number this process knows itself by). A process in a namespace of its
// own, a container's, sees only the processes started in it.
bool proc_lists_every_process() {
  if (!in_namespace("/proc/self/ns/pid", machine_process_namespace)) return false;
  char self[32] = {};
  const ssize_t length = readlink("/proc/self", self, sizeof self - 1);
  return length > 0 && std::string(self, static_cast<std::size_t>(length)) == std::to_string(getpid());
}

// A process that could read every other one's descriptors, whoever owns them. The
// capabilities count only in the machine's own user namespace: held in another one,
// they reach no process of a user outside it.
bool may_read_every_process() {
  const std::string status = read_small_file("/proc/self/status");
  return holds_capability(status, cap_sys_ptrace) &&
         (holds_capability(status, cap_dac_read_search) || holds_capability(status, cap_dac_override)) &&
         in_namespace("/proc/self/ns/user", machine_user_namespace);
}

// Kernel threads and processes that have ended hold no files.
bool may_hold_files(const std::string& stat_line) {
  const std::size_t name_end = stat_line.rfind(')');
  if (name_end == std::string::npos) return false;  // gone meanwhile
  std::istringstream fields(stat_line.substr(name_end + 1));
  std::string state, skipped;
  unsigned long flags = 0;
  fields >> state;
  for (int i = 0; i < 5; ++i) fields >> skipped;  // ppid pgrp session tty_nr tpgid
  fields >> flags;
  if (!fields || state == "Z" || state == "X") return false;
  return (flags & kernel_thread_flag) == 0;
}

// Whether this process may read the descriptors of process `pid`.
bool descriptors_readable(int proc, const std::string& pid) {
  const int process_folder = openat(proc, pid.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (process_folder < 0) return true;  // ended meanwhile
  const DescriptorLook look =
      look_through_descriptors(process_folder, [](const struct stat&) { return true; });
  close(process_folder);
  return look != DescriptorLook::refused;
}

bool every_process_seen() {
  if (may_read_every_process()) return true;
  OpenDir proc(opendir("/proc"));
  if (!proc) return false;
  const std::string self = std::to_string(getpid());
  while (const dirent* process = readdir(proc.get())) {
    const std::string pid = process->d_name;
    if (!is_pid(pid.c_str()) || pid == self) continue;
    if (!may_hold_files(read_small_file("/proc/" + pid + "/stat"))) continue;
    if (!descriptors_readable(dirfd(proc.get()), pid)) return false;
  }
  return true;
}

}  // namespace

OpenFileSight open_file_sight(const std::string& folder) {
  if (on_network_file_system(folder)) return OpenFileSight::network_file_system;
  if (!proc_lists_every_process()) return OpenFileSight::own_process_namespace;
  return every_process_seen() ? OpenFileSight::complete : OpenFileSight::other_users_hidden;
}

}  // namespace os::posix
