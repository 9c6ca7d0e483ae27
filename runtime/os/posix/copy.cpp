// The new content goes to a temporary file beside the target, reaches the disk, and is
// renamed over the target, so a crash leaves either the old file or the new one, never a
// part of one.
#include "runtime/os/posix/copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "runtime/os/file_copy.h"
#include "runtime/os/posix/file.h"

namespace os::posix {

namespace {

mode_t default_file_mode() {
  // The mask can only be read by setting it, so it is set to 0 and put back; a mask of 022 gives
  // 0644.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

std::string temporary_name(const std::string& target) {
  // The pid and the counter keep names distinct across processes and calls, and the leading dot
  // hides the file, as in "dir/.name.copy-1234-0".
  static std::atomic<unsigned> counter{0};
  return parent_of(target) + "/." + last_component(target) + ".copy-" + std::to_string(getpid()) + "-" +
         std::to_string(counter++);
}

WinCode write_all(int fd, const char* bytes, std::size_t n) {
  for (std::size_t written = 0; written < n;) {
    const ssize_t put = write(fd, bytes + written, n - written);
    if (put < 0 && errno == EINTR) continue;
    // A write that puts nothing without an error counts as a full disk.
    if (put <= 0) return put < 0 ? from_errno(errno) : code::disk_full;
    written += static_cast<std::size_t>(put);
  }
  return code::ok;
}

// Writes the temporary file completely, with the target's owner and permissions.
WinCode write_temporary(FileHandle& source, const std::string& temporary, const struct stat* old) {
  // O_EXCL fails rather than reuse a leftover file, and 0600 keeps it private until fchmod sets
  // the final mode.
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return from_errno(errno);
  WinCode result =
      copy_contents(source, [fd](const char* bytes, std::size_t n) { return write_all(fd, bytes, n); });
  // A failed fchown only counts when the target belonged to another user; when it was ours, the
  // file already has our owner.
  if (result == code::ok && old != nullptr && fchown(fd, old->st_uid, old->st_gid) != 0 &&
      old->st_uid != geteuid())
    result = from_errno(errno);
  if (result == code::ok && fchmod(fd, old != nullptr ? (old->st_mode & 07777) : default_file_mode()) != 0)
    result = from_errno(errno);
  // The content must reach the disk before the rename, or a crash could leave the target renamed
  // but empty.
  if (result == code::ok && fsync(fd) != 0) result = from_errno(errno);
  // A close error is reported only when nothing failed before it.
  if (close(fd) != 0 && result == code::ok) result = from_errno(errno);
  return result;
}

void sync_folder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Syncing the folder makes the rename itself durable; failure here is ignored.
  fsync(fd);
  close(fd);
}

}  // namespace

WinCode replace_target(FileHandle& source, const std::string& target_spelled, File held) {
  auto target = resolve_path(target_spelled);
  if (!target.ok()) return target.code();
  const std::string& target_path = target->path;
  struct stat old {};
  // Only a held target supplies an owner and mode; without one the new file gets the default mode.
  if (held && fstat(static_cast<PosixFile&>(*held).descriptor(), &old) != 0) return from_errno(errno);

  const std::string temporary = temporary_name(target_path);
  WinCode result = write_temporary(source, temporary, held ? &old : nullptr);
  if (result == code::ok && rename(temporary.c_str(), target_path.c_str()) != 0) result = from_errno(errno);
  if (result != code::ok) {
    // On any failure the temporary file is removed and the target stays as it was.
    unlink(temporary.c_str());
    return result;
  }
  sync_folder(parent_of(target_path));
  return code::ok;
}

}  // namespace os::posix
