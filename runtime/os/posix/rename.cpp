// Renames as MoveFileEx does them: an existing target is replaced only when asked, and
// only when it is a writable file; the rename reaches the disk before the call returns.
#include "runtime/os/posix/rename.h"

#include "runtime/os/posix/open_elsewhere.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/os/posix/open_elsewhere.h"

namespace os::posix {

namespace {

constexpr WinCode not_same_device = 17;  // ERROR_NOT_SAME_DEVICE

// The last component as the caller spelled it ("\\" or "/" separate).
std::string spelled_name(const std::string& spelled) {
  const auto cut = spelled.find_last_of("/\\");
  return cut == std::string::npos ? spelled : spelled.substr(cut + 1);
}

WinCode renamed(int result) {
  if (result == 0) return code::ok;
  return errno == EXDEV ? not_same_device : from_errno(errno);
}

// Fails with 183, never replacing, whatever else renames or creates `to` meanwhile.
WinCode rename_without_replacing(const std::string& from, const std::string& to, bool folder) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return code::ok;
  if (errno != EINVAL && errno != ENOSYS) return renamed(-1);
  // A file system without the flag: a second name, then the first one removed, for a
  // file; a folder has no second name, so the check before the rename is all there is.
  if (!folder) {
    if (link(from.c_str(), to.c_str()) != 0) return renamed(-1);
    return renamed(unlink(from.c_str()));
  }
  struct stat existing {};
  if (lstat(to.c_str(), &existing) == 0) return code::already_exists;
  return renamed(rename(from.c_str(), to.c_str()));
}

void sync_folder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

WinCode rename_entry_at(const std::string& from_spelled, const std::string& to_spelled,
                        Platform::Replace replace) {
  auto from = existing_entry(from_spelled);
  if (!from.ok()) return from.code();
  auto to = resolve_path(to_spelled);
  if (!to.ok()) return to.code();
  if (to->missing == code::path_not_found) return code::path_not_found;
  std::string target = to->path;
  bool replacing = false;
  if (to->missing == code::ok) {
    struct stat existing {};
    if (lstat(target.c_str(), &existing) != 0) return from_errno(errno);
    if (id_of(existing) == id_of(from->info)) {
      target = parent_of(to->path) + "/" + spelled_name(to_spelled);  // a new spelling of the same entry
    } else if (replace == Platform::Replace::no) {
      return code::already_exists;
    } else if (S_ISDIR(existing.st_mode) || is_readonly_entry(existing)) {
      return code::access_denied;
    } else {
      replacing = true;
    }
  }
  if (target == from->path) return code::ok;
  if (S_ISREG(from->info.st_mode) && open_elsewhere(from->path, id_of(from->info)))
    return code::sharing_violation;
  const WinCode result = replacing
                             ? renamed(rename(from->path.c_str(), target.c_str()))
                             : rename_without_replacing(from->path, target, S_ISDIR(from->info.st_mode));
  if (result != code::ok) return result;
  sync_folder(parent_of(target));
  if (parent_of(from->path) != parent_of(target)) sync_folder(parent_of(from->path));
  return code::ok;
}

}  // namespace os::posix
