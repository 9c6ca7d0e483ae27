// The file copy behind the shell's copy: all or nothing. The new content goes to a
// temporary file beside the target, reaches the disk, and is renamed over the target,
// so a crash leaves either the old file or the new one, never a part of one.
#include "runtime/os/posix/copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "runtime/os/posix/file.h"
#include "runtime/os/posix/removal.h"
#include "runtime/os/same_contents.h"
#include "runtime/os/spelled_path.h"

namespace os::posix {

namespace {

WinCode make_parents(const std::string& spelled) {
  std::string parent = spelled_parent(spelled);
  auto resolved = resolve_path(parent);
  if (!resolved.ok()) return resolved.code();
  if (resolved->missing == code::ok) return code::ok;
  if (resolved->missing == code::path_not_found) {
    WinCode above = make_parents(parent);
    if (above != code::ok) return above;
  }
  WinCode made = make_folder(parent);
  return made == code::already_exists ? code::ok : made;
}

mode_t default_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

std::string temporary_name(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  return parent_of(target) + "/." + last_component(target) + ".copy-" + std::to_string(getpid()) + "-" +
         std::to_string(counter++);
}

WinCode copy_bytes(FileHandle& source, int target_fd) {
  std::vector<char> buffer(1 << 16);
  std::uint64_t offset = 0;
  for (;;) {
    auto got = source.read_at(offset, buffer.data(), buffer.size());
    if (!got.ok()) return got.code();
    if (got.value() == 0) return code::ok;
    std::size_t written = 0;
    while (written < got.value()) {
      ssize_t put = write(target_fd, buffer.data() + written, got.value() - written);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return put < 0 ? from_errno(errno) : code::disk_full;
      written += static_cast<std::size_t>(put);
    }
    offset += got.value();
  }
}

// Writes the temporary file completely, with the target's owner and permissions.
WinCode write_temporary(FileHandle& source, const std::string& temporary, const struct stat* old) {
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return from_errno(errno);
  WinCode result = copy_bytes(source, fd);
  if (result == code::ok && old != nullptr && fchown(fd, old->st_uid, old->st_gid) != 0 &&
      old->st_uid != geteuid())
    result = from_errno(errno);
  if (result == code::ok && fchmod(fd, old != nullptr ? (old->st_mode & 07777) : default_file_mode()) != 0)
    result = from_errno(errno);
  if (result == code::ok && fsync(fd) != 0) result = from_errno(errno);
  if (close(fd) != 0 && result == code::ok) result = from_errno(errno);
  return result;
}

void sync_folder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

WinCode copy_over(const std::string& source_spelled, const std::string& target_spelled,
                  const std::string* unchanged_from) {
  auto source = open_posix_file(source_spelled, Access::read, Share::shared, Disposition::open_existing);
  if (!source.ok()) return source.code();
  WinCode parents = make_parents(target_spelled);
  if (parents != code::ok) return parents;
  auto target = resolve_path(target_spelled);
  if (!target.ok()) return target.code();
  const std::string target_path = target->path;

  // Held until the rename: an exclusive open refuses while any other program has the
  // target open, and keeps our own layer's opens out meanwhile.
  File held_target;
  struct stat old {};
  const bool replacing = target->missing == code::ok;
  if (replacing) {
    auto exclusive =
        open_posix_file(target_path, Access::read_write, Share::exclusive, Disposition::open_existing);
    if (!exclusive.ok()) return exclusive.code();
    held_target = std::move(exclusive.value());
    if (fstat(static_cast<PosixFile&>(*held_target).descriptor(), &old) != 0) return from_errno(errno);
  }
  if (unchanged_from != nullptr) {
    const WinCode unchanged = unchanged_target(
        held_target.get(),
        open_posix_file(*unchanged_from, Access::read, Share::shared, Disposition::open_existing));
    if (unchanged != code::ok) return unchanged;
  }

  const std::string temporary = temporary_name(target_path);
  WinCode result = write_temporary(*source.value(), temporary, replacing ? &old : nullptr);
  if (result == code::ok && rename(temporary.c_str(), target_path.c_str()) != 0) result = from_errno(errno);
  if (result != code::ok) {
    unlink(temporary.c_str());
    return result;
  }
  sync_folder(parent_of(target_path));
  return code::ok;
}

}  // namespace os::posix
