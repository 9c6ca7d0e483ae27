// The answers come from the kernel where it can give them (a lease), otherwise from a look
// through /proc (see others_open_files.h for what it looks at); while folders are
// emptied, one such look serves many deletions.
#include "runtime/os/posix/open_elsewhere.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>

#include "runtime/os/posix/others_open_files.h"

namespace os::posix {

namespace {

struct IdLess {
  bool operator()(const FileId& a, const FileId& b) const {
    return a.device != b.device ? a.device < b.device : a.inode < b.inode;
  }
};

// A census stands in for the per-entry check while folders are being emptied: it serves
// every deletion in a recently listed folder, and only briefly, so an entry another
// process opened more than that long before its deletion is always seen. A walk that
// starts from a folder opened by its path takes a census of its own: whatever was
// opened before the walk began is seen. A deletion elsewhere looks for itself.
constexpr auto census_lifetime = std::chrono::milliseconds(500);
// A census costs about 6 microseconds for every descriptor open on the machine: 130 ms
// beside a program that holds 20,000 files, longer when the machine is busy; and about
// one for every file mapping a process's maps list (10,000 on a small server). It then
// serves this many times as long as it took, so that taking censuses never fills more
// than a fifth of a walk.
constexpr int census_cost_share = 4;
// How long a listed folder counts as being emptied; a longer pause in its removal only
// costs a census of its own per entry.
constexpr auto listing_lifetime = std::chrono::seconds(60);

struct Census {
  std::map<FileId, std::chrono::steady_clock::time_point, IdLess> listed;  // folder -> when listed
  std::optional<OthersOpenFiles> open_files;                               // none: to be taken anew
  std::chrono::steady_clock::time_point when;                              // when it began to look
  std::chrono::steady_clock::duration lifetime{census_lifetime};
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
  if (!census.open_files || now - census.when > census.lifetime) {
    census.open_files = OthersOpenFiles::take();
    census.when = now;
    census.lifetime = std::max<std::chrono::steady_clock::duration>(
        census_lifetime, census_cost_share * (std::chrono::steady_clock::now() - now));
  }
  return !census.open_files->holds(entry);
}

}  // namespace

bool open_in_other_process(const FileId& entry) { return OthersOpenFiles::take().holds(entry); }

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
  return open_elsewhere_at(AT_FDCWD, path, file);
}

bool open_elsewhere_at(int folder, const std::string& name, const FileId& file) {
  const int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == EWOULDBLOCK || open_in_other_process(file);  // EWOULDBLOCK: under a lease
  const bool elsewhere = open_elsewhere(fd, file);
  close(fd);
  return elsewhere;
}

void start_census_afresh() {
  std::lock_guard<std::mutex> hold(census_mutex);
  census.open_files.reset();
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
