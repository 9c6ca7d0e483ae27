/*
 * The POSIX side of host.h, built mostly on single C library calls, with nothing to do for hidden
 * names, no mount points and no Wine. new_temporary_folder and remove_tree go together:
 * remove_tree first gives the owner full rights on every entry, so folders a test left read-only
 * or unreadable can still be emptied.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/support/host.h"

namespace fs = std::filesystem;

namespace testing_support {

void set_environment(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}
void clear_environment(const std::string& name) { unsetenv(name.c_str()); }

std::string current_directory() {
  char here[4096];
  // A working directory longer than the buffer, or one that is gone, reads as "/".
  return getcwd(here, sizeof here) != nullptr ? here : "/";
}

bool change_directory(const std::string& path) { return chdir(path.c_str()) == 0; }

void make_read_only(const std::string& path) {
  struct stat info {};
  const bool folder = stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  // Folders keep execute bits (0555) so they can still be entered, while files get 0444. stat
  // follows a link, so the target decides.
  chmod(path.c_str(), folder ? 0555 : 0444);
}

void make_hidden(const std::string&) {}

bool make_link(const std::string& link, const std::string& target) {
  return symlink(target.c_str(), link.c_str()) == 0;
}

bool make_unix_link(const std::string& link, const std::string& target) { return make_link(link, target); }

bool make_mount_point(const std::string&) { return false; }

bool make_hard_link(const std::string& link, const std::string& target) {
  // The parameter named link hides the function, hence ::link.
  return ::link(target.c_str(), link.c_str()) == 0;
}

std::string piped_text(const std::string& utf8) { return utf8; }

std::string wine_version() { return std::string(); }

std::string new_temporary_folder() {
  const char* base = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp; mkdtemp fills in the X's in place.
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/delvoka-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void remove_tree(const std::string& root) {
  std::error_code ignored;
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
  // symlink_status keeps a root that is itself a link from being followed.
  if (!fs::is_directory(fs::symlink_status(root, ignored))) return;
  for (auto it =
           fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Links are skipped because permissions would change their targets, which may lie outside the
    // tree.
    if (it->is_symlink(ignored)) continue;
    // Owner rights are added before the walk descends, letting it enter each folder and letting
    // remove_all delete its entries.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(root, ignored);
}

}  // namespace testing_support
