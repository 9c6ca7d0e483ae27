#include "runtime/os/posix/others_open_files.h"

#include <linux/kcmp.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "runtime/os/posix/procfs.h"

namespace os::posix {

namespace {

using OpenEntries = std::unordered_set<FileId, FileIdHash>;

// Files and folders are what a deletion or a removal can meet; pipes, sockets and
// devices are passed.
bool worth_counting(const struct stat& info) { return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode); }

// The current directory of a process or thread (its /proc folder open as `folder`) and,
// when asked, every file and folder its descriptors hold.
DescriptorLook look_in(int folder, bool descriptors, OpenEntries& open) {
  struct stat info {};
  if (fstatat(folder, "cwd", &info, 0) == 0) open.insert(id_of(info));
  if (!descriptors) return DescriptorLook::finished;
  return look_through_descriptors(folder, [&](const struct stat& held) {
    if (worth_counting(held)) open.insert(id_of(held));
    return false;
  });
}

// Whether two threads share one table of descriptors: 1 yes, 0 no, -1 unknown (no kcmp
// in this kernel, or no right to compare them).
int share_descriptors(long thread, long other) {
  const long answer =
      syscall(SYS_kcmp, static_cast<pid_t>(thread), static_cast<pid_t>(other), KCMP_FILES, 0, 0);
  return answer < 0 ? -1 : answer == 0 ? 1 : 0;
}

// The same for every thread of a process. Threads may each have a current directory and
// a table of descriptors of their own, and once the process's first thread has ended,
// the process's own folder shows neither: only the threads' folders do. Each table is
// looked through once, where the kernel tells which threads share one.
DescriptorLook look_in_threads(int process_folder, OpenEntries& open) {
  const int folder = openat(process_folder, "task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return DescriptorLook::finished;
  OpenDir threads(fdopendir(folder));
  if (!threads) {
    close(folder);
    return DescriptorLook::finished;
  }
  std::vector<long> tables_seen;  // one thread of each table of descriptors looked through
  bool may_compare = true;
  DescriptorLook look = DescriptorLook::finished;
  const dirent* thread = nullptr;
  while (look == DescriptorLook::finished && (thread = readdir(threads.get())) != nullptr) {
    if (!is_pid(thread->d_name)) continue;
    const int thread_folder = openat(folder, thread->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (thread_folder < 0) continue;
    const long id = std::strtol(thread->d_name, nullptr, 10);
    bool new_table = true;
    for (std::size_t seen = 0; may_compare && new_table && seen < tables_seen.size(); ++seen) {
      const int shared = share_descriptors(tables_seen[seen], id);
      may_compare = shared >= 0;
      new_table = shared != 1;
    }
    if (new_table) tables_seen.push_back(id);
    look = look_in(thread_folder, new_table, open);
    close(thread_folder);
  }
  return look;
}

// The whole text of a file in a /proc folder; "" when it cannot be read.
std::string read_proc_text(int folder, const char* name) {
  const int fd = openat(folder, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string();
  std::string text;
  char buffer[16384];
  ssize_t got = 0;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
  close(fd);
  return text;
}

// One line of a process's maps: "start-end perms offset major:minor inode path".
bool parse_mapping(const char* line, const char* line_end, OthersOpenFiles::Mapping& mapping) {
  char* next = nullptr;
  mapping.start = std::strtoumax(line, &next, 16);
  if (*next != '-') return false;
  mapping.end = std::strtoumax(next + 1, &next, 16);
  for (int skipped = 0; skipped < 2; ++skipped) {  // perms and offset
    while (next < line_end && *next == ' ') ++next;
    while (next < line_end && *next != ' ') ++next;
  }
  const unsigned long major_number = std::strtoul(next, &next, 16);
  if (next >= line_end || *next != ':') return false;
  const unsigned long minor_number = std::strtoul(next + 1, &next, 16);
  const unsigned long long inode = std::strtoull(next, &next, 10);
  if (next > line_end) return false;
  mapping.listed = FileId{static_cast<std::uint64_t>(makedev(major_number, minor_number)), inode};
  return true;
}

}  // namespace

OthersOpenFiles OthersOpenFiles::take() {
  OthersOpenFiles open_files;
  OpenDir proc(opendir("/proc"));
  if (!proc) return open_files;
  const long self = static_cast<long>(getpid());
  while (const dirent* process = readdir(proc.get())) {
    if (!is_pid(process->d_name)) continue;
    const long id = std::strtol(process->d_name, nullptr, 10);
    if (id == self) continue;
    const int process_folder = openat(dirfd(proc.get()), process->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (process_folder < 0) continue;
    open_files.look_at(process_folder, id);
    close(process_folder);
  }
  return open_files;
}

void OthersOpenFiles::look_at(int process_folder, long process) {
  // The task folder counts two links and one for each thread: a process of one thread
  // (most are) is looked at through its own folder alone.
  struct stat threads {};
  const bool one_thread = fstatat(process_folder, "task", &threads, 0) == 0 && threads.st_nlink == 3;
  const DescriptorLook look =
      one_thread ? look_in(process_folder, true, open_) : look_in_threads(process_folder, open_);
  // A process this one may not look into shows none of its mappings either.
  if (look != DescriptorLook::refused) add_mappings(process_folder, process);
}

void OthersOpenFiles::add_mappings(int process_folder, long process) {
  const std::string maps = read_proc_text(process_folder, "maps");
  FileId previous;
  for (std::size_t line = 0; line < maps.size();) {
    const std::size_t line_end = std::min(maps.find('\n', line), maps.size());
    Mapping mapping;
    const bool parsed = parse_mapping(maps.c_str() + line, maps.c_str() + line_end, mapping);
    line = line_end + 1;
    // A mapping of no file, or of the next part of the file mapped before, adds nothing.
    if (!parsed || mapping.listed.inode == 0 || mapping.listed == previous) continue;
    previous = mapping.listed;
    mapping.process = process;
    mapped_.emplace(mapping.listed.inode, mapping);
  }
}

bool OthersOpenFiles::holds(const FileId& entry) const {
  if (open_.count(entry) != 0) return true;
  const auto [first, last] = mapped_.equal_range(entry.inode);
  return std::any_of(first, last, [&](const auto& found) {
    return found.second.listed.device == entry.device || is_of(found.second, entry);
  });
}

bool OthersOpenFiles::is_of(const Mapping& mapping, const FileId& entry) {
  char link[96];
  std::snprintf(link, sizeof link, "/proc/%ld/map_files/%" PRIxMAX "-%" PRIxMAX, mapping.process,
                mapping.start, mapping.end);
  struct stat info {};
  if (stat(link, &info) == 0) return id_of(info) == entry;
  return errno != ENOENT && errno != ESRCH;  // gone since, with its process or its mapping
}

}  // namespace os::posix
