#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "runtime/os/posix/file.h"
#include "runtime/os/posix/open_elsewhere.h"

namespace os::posix {

namespace {

bool must_exist(Disposition disposition) {
  return disposition == Disposition::open_existing || disposition == Disposition::truncate_existing;
}

bool empties_existing(Disposition disposition) {
  return disposition == Disposition::create_always || disposition == Disposition::truncate_existing;
}

// A file is never written, emptied or created through a link: the tool writes logs
// and tables where outside programs could plant a link, and a line or a new table must
// not land in whatever the link points at. Reading through a link is harmless.
bool writes(Access access, Disposition disposition) {
  return access != Access::read || empties_existing(disposition);
}

// Checks an existing entry as Windows would before opening it.
WinCode refuse_existing(const std::string& path, Access access, Disposition disposition) {
  struct stat own {};
  struct stat target {};
  if (lstat(path.c_str(), &own) != 0 || stat(path.c_str(), &target) != 0) return from_errno(errno);
  if (disposition == Disposition::create_new) return code::file_exists;
  if (S_ISLNK(own.st_mode) && writes(access, disposition)) return code::access_denied;
  // A FIFO, socket or device is never opened: opening a FIFO could block the tool.
  if (!S_ISREG(target.st_mode)) return code::access_denied;
  const unsigned attributes = attributes_of(own, last_component(path));
  // Windows will not recreate a hidden or system file with normal attributes.
  if (disposition == Disposition::create_always && (attributes & (attr_hidden | attr_system)) != 0)
    return code::access_denied;
  if (access != Access::read && is_readonly_entry(target)) return code::access_denied;
  return code::ok;
}

// Opens the descriptor. An exclusive open wants a write lock on the share byte, which
// needs a writable descriptor, so it asks for one even to read, when permitted.
int open_descriptor(const std::string& path, Access access, Share share, Disposition disposition, bool create,
                    bool& readable_only) {
  // O_NOFOLLOW also covers a link that appears after the entry was examined.
  const int common =
      O_CLOEXEC | O_NOCTTY | (create ? O_CREAT | O_EXCL : 0) | (writes(access, disposition) ? O_NOFOLLOW : 0);
  readable_only = false;
  if (access != Access::read) return open_nonblocking_at(AT_FDCWD, path, O_RDWR | common);
  if (share == Share::exclusive) {
    int fd = open_nonblocking_at(AT_FDCWD, path, O_RDWR | common);
    if (fd >= 0 || (errno != EACCES && errno != EROFS && errno != EPERM)) return fd;
  }
  readable_only = true;
  return open_nonblocking_at(AT_FDCWD, path, O_RDONLY | common);
}

// Seconds the kernel gives a lease holder to let go before it breaks the lease itself.
int lease_break_seconds() {
  int seconds = 45;
  if (FILE* setting = std::fopen("/proc/sys/fs/lease-break-time", "re")) {
    if (std::fscanf(setting, "%d", &seconds) != 1) seconds = 45;
    std::fclose(setting);
  }
  return seconds < 1 ? 1 : seconds;
}

}  // namespace

// Opens without blocking, so that a FIFO put where a file was expected can never hang
// the tool. A file under a lease (Samba's oplocks with kernel oplocks on) refuses such
// an open with EWOULDBLOCK while the kernel asks the holder to let go; Windows waits for
// that break, and so does this, never longer than the kernel's own break time.
int open_nonblocking_at(int folder, const std::string& path, int flags) {
  int fd = openat(folder, path.c_str(), flags | O_NONBLOCK, 0666);
  if (fd >= 0 || errno != EWOULDBLOCK) return fd;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(lease_break_seconds() + 1);
  for (int pause_ms = 1; std::chrono::steady_clock::now() < deadline; pause_ms = std::min(pause_ms * 2, 50)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    fd = openat(folder, path.c_str(), flags | O_NONBLOCK, 0666);
    if (fd >= 0 || errno != EWOULDBLOCK) return fd;
  }
  return fd;
}

Result<File> open_posix_file(const std::string& spelled, Access access, Share share,
                             Disposition disposition) {
  auto resolved = resolve_path(spelled);
  if (!resolved.ok()) return Result<File>::failure(resolved.code());
  const ResolvedPath& where = resolved.value();
  if (where.missing == code::path_not_found) return Result<File>::failure(code::path_not_found);
  const bool exists = where.missing == code::ok;
  if (!exists && must_exist(disposition)) return Result<File>::failure(code::file_not_found);
  if (exists) {
    WinCode refusal = refuse_existing(where.path, access, disposition);
    if (refusal != code::ok) return Result<File>::failure(refusal);
  }

  bool readable_only = false;
  int fd = open_descriptor(where.path, access, share, disposition, !exists, readable_only);
  if (fd < 0) return Result<File>::failure(errno == ELOOP ? code::access_denied : from_errno(errno));
  auto file = std::make_unique<PosixFile>(fd, readable_only, share == Share::shared);

  struct stat info {};
  if (fstat(fd, &info) != 0) return Result<File>::failure(from_errno(errno));
  if (!S_ISREG(info.st_mode)) return Result<File>::failure(code::access_denied);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);

  // Share mode first, emptying after: a refused open must never change the file.
  WinCode share_code = file->take_share_lock(share);
  if (share_code != code::ok) return Result<File>::failure(share_code);
  if (share == Share::exclusive && open_elsewhere(fd, id_of(info)))
    return Result<File>::failure(code::sharing_violation);
  if (exists && empties_existing(disposition)) {
    WinCode cut = file->truncate(0);
    if (cut != code::ok) return Result<File>::failure(cut);
  }
  return File(std::move(file));
}

}  // namespace os::posix
