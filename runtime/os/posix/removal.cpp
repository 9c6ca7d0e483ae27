#include "runtime/os/posix/removal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/os/posix/open_elsewhere.h"

namespace os::posix {

WinCode delete_file_at(const std::string& spelled) {
  auto found = existing_entry(spelled);
  if (!found.ok()) return found.code();
  const std::string& path = found->path;
  const struct stat& info = found->info;
  // DeleteFile refuses folders and read-only files, whoever asks (root included).
  if (S_ISDIR(info.st_mode) || is_readonly_entry(info)) return code::access_denied;
  if (S_ISREG(info.st_mode) && open_elsewhere(path, id_of(info))) return code::sharing_violation;
  // A link is removed as a link; its target is never touched.
  return unlink(path.c_str()) == 0 ? code::ok : from_errno(errno);
}

WinCode remove_folder_at(const std::string& spelled) {
  auto found = existing_path(spelled);
  if (!found.ok()) return found.code();
  const std::string& path = found.value();
  struct stat own {};
  if (lstat(path.c_str(), &own) != 0) return from_errno(errno);
  if (S_ISLNK(own.st_mode)) {
    // RemoveDirectory removes a link to a folder as a link, and refuses any other link.
    struct stat target {};
    if (stat(path.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) return code::directory;
    return unlink(path.c_str()) == 0 ? code::ok : from_errno(errno);
  }
  if (!S_ISDIR(own.st_mode)) return code::directory;
  if (is_readonly_entry(own)) return code::access_denied;
  // Windows will not remove a folder another program has open or works in.
  if (open_in_other_process(id_of(own))) return code::sharing_violation;
  if (rmdir(path.c_str()) == 0) return code::ok;
  return errno == EEXIST ? code::dir_not_empty : from_errno(errno);
}

WinCode make_folder_at(const std::string& spelled) {
  auto resolved = resolve_path(spelled);
  if (!resolved.ok()) return resolved.code();
  if (resolved->missing == code::ok) return code::already_exists;
  if (resolved->missing == code::path_not_found) return code::path_not_found;
  return mkdir(resolved->path.c_str(), 0777) == 0 ? code::ok : from_errno(errno);
}

}  // namespace os::posix
