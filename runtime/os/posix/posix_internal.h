// Pieces of the POSIX platform shared between its source files. Nothing outside
// runtime/os/posix includes this header.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/os/folded_lookup.h"
#include "runtime/os/os.h"

namespace os::posix {

// The one translation of errno into Windows codes. Codes that depend on context
// (2 against 3, the missing-parent rule) are decided by the caller.
WinCode from_errno(int error);

// An open folder listing, closed when it goes out of scope.
struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using OpenDir = std::unique_ptr<DIR, DirCloser>;

// The names of an open listing, one a call, for find_folded.
inline NextName next_name_of(DIR* dir) {
  return [dir]() -> std::optional<std::string_view> {
    const dirent* entry = readdir(dir);
    if (entry == nullptr) return std::nullopt;
    return std::string_view(entry->d_name);
  };
}

// Where a spelled path leads. "\" and "/" separate; a component matches exactly, or
// else the one entry equal to it with ASCII letters folded.
struct ResolvedPath {
  std::string path;        // the file system's spelling; the last component keeps the
                           // caller's spelling when it does not exist
  WinCode missing = 0;     // 0 the entry exists; 2 only the last component is missing;
                           // 3 a folder above it is missing or is not a folder
  bool described = false;  // info holds the entry's own lstat data
  struct stat info {};
};

// Fails only when a component is ambiguous (two entries equal after folding) or the
// path cannot be examined.
Result<ResolvedPath> resolve_path(const std::string& spelled);

// The file system's spelling of an entry that must exist; 2 or 3 when it does not.
Result<std::string> existing_path(const std::string& spelled);
// The same with the entry's own lstat data (described is always true).
Result<ResolvedPath> existing_entry(const std::string& spelled);

// The parent folder of a resolved path ("." for a bare name).
std::string parent_of(const std::string& path);
std::string last_component(const std::string& path);

// A listing's entry from its own lstat data and name.
DirEntry entry_from(const struct stat& info, const std::string& name);

// Attribute bits of an entry from its own lstat data and name.
unsigned attributes_of(const struct stat& info, const std::string& name);
bool is_readonly_entry(const struct stat& info);

// The identity of an entry from its stat data.
FileId id_of(const struct stat& info);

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

// Whether a process other than this one has the file or folder open (in any of its
// threads), the file mapped into its memory, or the folder as a thread's current
// directory, found through /proc. Processes whose descriptors cannot be read are not
// seen.
bool open_in_other_process(const FileId& entry);

// Whether any other open of a regular file exists, in any process: `fd` is this
// process's only open of it (the share mode keeps its other opens out). Asks the kernel
// where it can answer, /proc otherwise.
bool open_elsewhere(int fd, const FileId& file);
// The same for a regular file at a resolved path that this process does not hold open.
bool open_elsewhere(const std::string& path, const FileId& file);

// A walk through folders begins: the next census is taken anew, whatever its age.
void start_census_afresh();
// Remembers that a folder was just listed: it is being emptied, so the deletions and
// removals in it may share one census of open entries (taken at most every half second)
// instead of one look through /proc each.
void note_folder_listed(const FileId& folder);
// As open_in_other_process for an entry of `folder` (or, for a folder being removed,
// the folder itself); when `folder` was listed recently, the shared census answers when
// it saw the entry open nowhere.
bool open_elsewhere_in_listed_folder(const FileId& folder, const FileId& entry);

LocalDateTime to_local(std::int64_t seconds, long nanoseconds);

// The reserved byte that carries an open's share mode. It lies far beyond every lock
// scheme's ranges (the highest, scheme 5, ends near 0x7F00000100000000), so record
// and file locks never meet it.
inline constexpr std::uint64_t share_mode_byte = 0x7FFFFFFFFFFFFFFEull;

}  // namespace os::posix
