// Which files and folders other processes hold open. Windows refuses to delete, or to
// open exclusively, a file that another program has open, and to remove a folder that
// another program has open or uses as its current directory; Linux does neither, so
// the layer looks through /proc: at the descriptors and the current directory of every
// thread, and at the files mapped into every process's memory. Processes whose /proc
// entries we may not read stay unseen.
#include <dirent.h>
#include <fcntl.h>
#include <linux/kcmp.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <unordered_set>

#include "runtime/os/posix/posix_internal.h"

namespace os::posix {

namespace {

// Files and folders are what a deletion or a removal can meet; pipes, sockets and
// devices are skipped.
bool worth_counting(const struct stat& info) { return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode); }

struct IdLess {
  bool operator()(const FileId& a, const FileId& b) const {
    return a.device != b.device ? a.device < b.device : a.inode < b.inode;
  }
};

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
struct Mapping {
  std::uintmax_t start = 0, end = 0;
  FileId file;  // inode 0: no file
};

bool parse_mapping(const char* line, const char* line_end, Mapping& mapping) {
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
  mapping.file = FileId{static_cast<std::uint64_t>(makedev(major_number, minor_number)), inode};
  return true;
}

// Mapped files as stat identifies them, learnt during one look through /proc. A process's
// maps name each mapped file by its inode and the device of its file system, which is
// the device stat gives on most file systems but not on all (each Btrfs subvolume has
// one of its own). The mapping's link in map_files leads to the file itself, for a
// process that may follow it (CAP_SYS_ADMIN or CAP_CHECKPOINT_RESTORE); otherwise the
// maps' identity stands.
class MappedFiles {
 public:
  FileId identify(int process_folder, const Mapping& mapping) {
    auto known = known_.find(mapping.file);
    if (known != known_.end()) return known->second;
    if (!may_follow_) return mapping.file;
    char link[64];
    std::snprintf(link, sizeof link, "map_files/%" PRIxMAX "-%" PRIxMAX, mapping.start, mapping.end);
    struct stat info {};
    if (fstatat(process_folder, link, &info, 0) != 0) {
      may_follow_ = errno != EPERM && errno != EACCES;
      return mapping.file;  // or the mapping has gone since its line was read
    }
    return known_.emplace(mapping.file, id_of(info)).first->second;
  }

 private:
  std::map<FileId, FileId, IdLess> known_;
  bool may_follow_ = true;
};

// Calls visit(id) for every file one process has mapped into its memory, until visit
// returns true: a mapping holds its file as an open does, also once its descriptor is
// closed. Returns whether it was stopped that way.
template <class Visit>
bool for_each_mapped(int process_folder, MappedFiles& mapped, Visit visit) {
  const std::string maps = read_proc_text(process_folder, "maps");
  FileId previous;
  for (std::size_t line = 0; line < maps.size();) {
    const std::size_t line_end = std::min(maps.find('\n', line), maps.size());
    Mapping mapping;
    const bool parsed = parse_mapping(maps.c_str() + line, maps.c_str() + line_end, mapping);
    line = line_end + 1;
    // A mapping of no file, or of the next part of the file mapped before, adds nothing.
    if (!parsed || mapping.file.inode == 0 || mapping.file == previous) continue;
    previous = mapping.file;
    if (visit(mapped.identify(process_folder, mapping))) return true;
  }
  return false;
}

// Calls visit(id) for the current directory of a process or thread (its /proc folder
// open as `folder`) and, when asked, for every file and folder its descriptors hold.
template <class Visit>
bool held_in(int folder, bool descriptors, Visit visit) {
  struct stat info {};
  if (fstatat(folder, "cwd", &info, 0) == 0 && visit(id_of(info))) return true;
  return descriptors && look_through_descriptors(folder, [&](const struct stat& held) {
                          return worth_counting(held) && visit(id_of(held));
                        }) == DescriptorLook::stopped;
}

// Whether two threads share one table of descriptors. Unknown (no kcmp in this kernel,
// or no right to compare them) counts as not shared: each is then looked through.
bool share_descriptors(long thread, long other) {
  return syscall(SYS_kcmp, static_cast<pid_t>(thread), static_cast<pid_t>(other), KCMP_FILES, 0, 0) == 0;
}

// The same for every thread of a process. Threads may each have a current directory and
// a table of descriptors of their own, and once the process's first thread has ended,
// the process's own folder shows neither: only the threads' folders do.
template <class Visit>
bool for_each_held_by_thread(int process_folder, Visit visit) {
  const int folder = openat(process_folder, "task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;
  OpenDir threads(fdopendir(folder));
  if (!threads) {
    close(folder);
    return false;
  }
  std::vector<long> tables_seen;  // one thread of each table of descriptors looked through
  while (const dirent* thread = readdir(threads.get())) {
    if (!is_pid(thread->d_name)) continue;
    const int thread_folder = openat(folder, thread->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (thread_folder < 0) continue;
    const long id = std::strtol(thread->d_name, nullptr, 10);
    const bool new_table = std::none_of(tables_seen.begin(), tables_seen.end(),
                                        [&](long seen) { return share_descriptors(seen, id); });
    if (new_table) tables_seen.push_back(id);
    const bool stopped = held_in(thread_folder, new_table, visit);
    close(thread_folder);
    if (stopped) return true;
  }
  return false;
}

// Calls visit(id) for every file and folder one process holds open, maps into its
// memory, or has as a thread's current directory, until visit returns true. Returns
// whether it was stopped that way.
template <class Visit>
bool for_each_held_by(int process_folder, MappedFiles& mapped, Visit visit) {
  // The task folder counts two links and one for each thread: a process of one thread
  // (most are) is looked at through its own folder alone.
  struct stat threads {};
  const bool one_thread = fstatat(process_folder, "task", &threads, 0) == 0 && threads.st_nlink == 3;
  if (one_thread ? held_in(process_folder, true, visit) : for_each_held_by_thread(process_folder, visit))
    return true;
  return for_each_mapped(process_folder, mapped, visit);
}

// The same for every process but this one.
template <class Visit>
bool for_each_foreign_open_entry(Visit visit) {
  OpenDir proc(opendir("/proc"));
  if (!proc) return false;
  const long self = static_cast<long>(getpid());
  MappedFiles mapped;
  while (const dirent* process = readdir(proc.get())) {
    if (!is_pid(process->d_name) || std::strtol(process->d_name, nullptr, 10) == self) continue;
    int process_folder = openat(dirfd(proc.get()), process->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (process_folder < 0) continue;
    const bool stopped = for_each_held_by(process_folder, mapped, visit);
    close(process_folder);
    if (stopped) return true;
  }
  return false;
}

struct IdHash {
  std::size_t operator()(const FileId& id) const {
    return std::hash<std::uint64_t>()(id.inode * 31 + id.device);
  }
};

// A census stands in for the per-entry check while folders are being emptied: it serves
// every deletion in a recently listed folder, and only briefly, so an entry another
// process opened more than that long before its deletion is always seen. A walk that
// starts from a folder opened by its path takes a census of its own: whatever was
// opened before the walk began is seen. A deletion elsewhere looks for itself.
constexpr auto census_lifetime = std::chrono::milliseconds(500);
// A census costs about 6 microseconds for every descriptor open on the machine: 130 ms
// beside a program that holds 20,000 files, longer when the machine is busy. It then
// serves this many times as long as it took, so that taking censuses never fills more
// than a fifth of a walk.
constexpr int census_cost_share = 4;
// How long a listed folder counts as being emptied; a longer pause in its removal only
// costs a census of its own per entry.
constexpr auto listing_lifetime = std::chrono::seconds(60);

struct Census {
  std::map<FileId, std::chrono::steady_clock::time_point, IdLess> listed;  // folder -> when listed
  bool taken = false;
  std::chrono::steady_clock::time_point when;  // when it began to look
  std::chrono::steady_clock::duration lifetime{census_lifetime};
  std::unordered_set<FileId, IdHash> open_entries;
};

std::mutex census_mutex;
Census census;

bool recently_listed(const FileId& folder, std::chrono::steady_clock::time_point now) {
  auto found = census.listed.find(folder);
  return found != census.listed.end() && now - found->second <= listing_lifetime;
}

// Whether the entry, in `folder`, is known to be open nowhere else: the folder was
// listed recently and a census that began at most its lifetime ago saw no holder.
bool census_rules_out(const FileId& folder, const FileId& entry) {
  std::lock_guard<std::mutex> hold(census_mutex);
  const auto now = std::chrono::steady_clock::now();
  if (!recently_listed(folder, now)) return false;
  if (!census.taken || now - census.when > census.lifetime) {
    census.open_entries.clear();
    for_each_foreign_open_entry([&](const FileId& id) {
      census.open_entries.insert(id);
      return false;
    });
    census.taken = true;
    census.when = now;
    census.lifetime = std::max<std::chrono::steady_clock::duration>(
        census_lifetime, census_cost_share * (std::chrono::steady_clock::now() - now));
  }
  return census.open_entries.count(entry) == 0;
}

}  // namespace

bool is_pid(const char* name) {
  if (*name == '\0') return false;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return true;
}

std::string read_small_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

FileId id_of(const struct stat& info) {
  return FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

bool open_in_other_process(const FileId& entry) {
  return for_each_foreign_open_entry([&](const FileId& id) { return id == entry; });
}

bool open_elsewhere(int fd, const FileId& file) {
  // The kernel grants a write lease only to the one open of a file on the machine, of
  // any process and any user, so one request answers what a look through every
  // process's descriptors would (and sees processes /proc hides). The lease is let go at
  // once; should another program open the file meanwhile, the kernel tells this process
  // with SIGURG, which is ignored, instead of SIGIO, which would end it.
  fcntl(fd, F_SETSIG, SIGURG);
  if (fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
    fcntl(fd, F_SETLEASE, F_UNLCK);
    return false;
  }
  if (errno == EAGAIN) return true;
  // No leases on this file system, or none for this user: ask /proc.
  return open_in_other_process(file);
}

bool open_elsewhere(const std::string& path, const FileId& file) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == EWOULDBLOCK || open_in_other_process(file);  // EWOULDBLOCK: under a lease
  const bool elsewhere = open_elsewhere(fd, file);
  close(fd);
  return elsewhere;
}

void start_census_afresh() {
  std::lock_guard<std::mutex> hold(census_mutex);
  census.taken = false;
}

void note_folder_listed(const FileId& folder) {
  std::lock_guard<std::mutex> hold(census_mutex);
  const auto now = std::chrono::steady_clock::now();
  if (census.listed.size() >= 4096) {
    for (auto at = census.listed.begin(); at != census.listed.end();)
      at = now - at->second > listing_lifetime ? census.listed.erase(at) : std::next(at);
  }
  census.listed[folder] = now;
}

bool open_elsewhere_in_listed_folder(const FileId& folder, const FileId& entry) {
  // A census may be up to half a second old: the holder it saw may have closed the entry
  // since, and an entry made since may have been given the closed one's inode. So it
  // only rules entries out; one it names is looked up again, and those are few.
  return !census_rules_out(folder, entry) && open_in_other_process(entry);
}

}  // namespace os::posix
