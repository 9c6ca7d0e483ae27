// Which files other processes hold open. Windows refuses to delete or to open
// exclusively a file that another program has open; Linux does not, so the layer
// looks through /proc. Processes whose descriptors we may not read stay unseen.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "runtime/os/posix/posix_internal.h"

namespace os::posix {

namespace {

using FileId = std::pair<dev_t, ino_t>;

bool is_pid(const char* name) {
  if (*name == '\0') return false;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return true;
}

// Calls visit(device, inode) for every regular file another process holds open,
// until visit returns true. Returns whether it was stopped that way.
template <class Visit>
bool for_each_foreign_open_file(Visit visit) {
  OpenDir proc(opendir("/proc"));
  if (!proc) return false;
  const long self = static_cast<long>(getpid());
  while (const dirent* process = readdir(proc.get())) {
    if (!is_pid(process->d_name) || std::strtol(process->d_name, nullptr, 10) == self) continue;
    std::string fd_folder = std::string("/proc/") + process->d_name + "/fd";
    int folder = open(fd_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) continue;
    OpenDir descriptors(fdopendir(folder));
    if (!descriptors) {
      close(folder);
      continue;
    }
    while (const dirent* fd = readdir(descriptors.get())) {
      if (fd->d_name[0] == '.') continue;
      struct stat info {};
      if (fstatat(folder, fd->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
      if (visit(info.st_dev, info.st_ino)) return true;
    }
  }
  return false;
}

// A census stands in for the per-file check while folders are being emptied: it serves
// every deletion in a recently listed folder, and only briefly, so a file another
// process opened more than that long before its deletion is always seen. A deletion
// elsewhere looks through /proc itself.
constexpr auto census_lifetime = std::chrono::milliseconds(500);
// How long a listed folder counts as being emptied; a longer pause in its removal only
// costs a census of its own per file.
constexpr auto listing_lifetime = std::chrono::seconds(60);

struct Census {
  std::map<FileId, std::chrono::steady_clock::time_point> listed;  // folder -> when listed
  std::map<std::string, FileId> listed_paths;                      // resolved path -> folder
  bool taken = false;
  std::chrono::steady_clock::time_point when;
  std::set<FileId> open_files;
};

std::mutex census_mutex;
Census census;

// Whether the folder was listed recently; its path as listed answers without asking
// the file system, any other spelling through the folder's identity.
bool recently_listed(const std::string& path, std::chrono::steady_clock::time_point now) {
  FileId folder{0, 0};
  if (auto spelled = census.listed_paths.find(path); spelled != census.listed_paths.end()) {
    folder = spelled->second;
  } else {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return false;
    folder = {info.st_dev, info.st_ino};
  }
  auto found = census.listed.find(folder);
  return found != census.listed.end() && now - found->second <= listing_lifetime;
}

// Whether the file, in `folder`, is known to be open nowhere else: the folder was
// listed recently and a census taken at most census_lifetime ago saw no holder.
bool census_rules_out(const std::string& folder, const FileId& file) {
  std::lock_guard<std::mutex> hold(census_mutex);
  const auto now = std::chrono::steady_clock::now();
  if (!recently_listed(folder, now)) return false;
  if (!census.taken || now - census.when > census_lifetime) {
    census.open_files.clear();
    for_each_foreign_open_file([&](dev_t d, ino_t i) {
      census.open_files.insert({d, i});
      return false;
    });
    census.taken = true;
    census.when = now;
  }
  return census.open_files.count(file) == 0;
}

}  // namespace

bool open_in_other_process(dev_t device, ino_t inode) {
  return for_each_foreign_open_file([&](dev_t d, ino_t i) { return d == device && i == inode; });
}

void note_folder_listed(dev_t device, ino_t inode, const std::string& path) {
  std::lock_guard<std::mutex> hold(census_mutex);
  const auto now = std::chrono::steady_clock::now();
  if (census.listed.size() >= 4096) {
    for (auto at = census.listed.begin(); at != census.listed.end();)
      at = now - at->second > listing_lifetime ? census.listed.erase(at) : std::next(at);
    census.listed_paths.clear();
  }
  census.listed[{device, inode}] = now;
  census.listed_paths[path] = {device, inode};
}

bool open_elsewhere_in_listed_folder(const std::string& folder, dev_t device, ino_t inode) {
  // A census may be up to half a second old: the holder it saw may have closed the file
  // since, and a file made since may have been given the closed one's inode. So it only
  // rules files out; one it names is looked up again, and files open elsewhere are few.
  return !census_rules_out(folder, {device, inode}) && open_in_other_process(device, inode);
}

}  // namespace os::posix
