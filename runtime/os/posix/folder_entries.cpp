#include "runtime/os/posix/folder_entries.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/os/posix/file.h"
#include "runtime/os/posix/open_elsewhere.h"

namespace os::posix {

namespace {

constexpr mode_t write_bits = S_IWUSR | S_IWGRP | S_IWOTH;

// A descriptor closed when it goes out of scope.
class OwnedFd {
 public:
  explicit OwnedFd(int fd) : fd_(fd) {}
  ~OwnedFd() {
    if (fd_ >= 0) close(fd_);
  }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Where an entry's type keeps it from being read as a file: 267 for a folder, 5 for a
// link, FIFO, socket or device.
WinCode refuse_as_file(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return code::directory;
  return S_ISREG(info.st_mode) ? code::ok : code::access_denied;
}

WinCode not_replacing(int error) { return error == EEXIST ? code::already_exists : from_errno(error); }

// A file system without RENAME_NOREPLACE: a second name, then the first one removed, for
// a file; a folder has no second name, so the check before the rename is all there is.
WinCode rename_by_link(int folder, const std::string& from, const std::string& to, bool is_folder) {
  if (!is_folder) {
    if (linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) return not_replacing(errno);
    return unlinkat(folder, from.c_str(), 0) == 0 ? code::ok : from_errno(errno);
  }
  struct stat existing {};
  if (fstatat(folder, to.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) return code::already_exists;
  return renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? code::ok : from_errno(errno);
}

}  // namespace

Result<File> open_for_reading_in(int folder, const std::string& name) {
  struct stat own {};
  if (fstatat(folder, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0)
    return Result<File>::failure(from_errno(errno));
  WinCode refusal = refuse_as_file(own);
  if (refusal != code::ok) return Result<File>::failure(refusal);
  // O_NOFOLLOW and the look at what was opened cover an entry replaced since.
  const int fd = open_nonblocking_at(folder, name, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Result<File>::failure(errno == ELOOP ? code::access_denied : from_errno(errno));
  auto file = std::make_unique<PosixFile>(fd, true, true);
  struct stat opened {};
  if (fstat(fd, &opened) != 0) return Result<File>::failure(from_errno(errno));
  refusal = refuse_as_file(opened);
  if (refusal != code::ok) return Result<File>::failure(refusal);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  refusal = file->take_share_lock(Share::shared);
  if (refusal != code::ok) return Result<File>::failure(refusal);
  return File(std::move(file));
}

Result<File> create_file_in(int folder, const std::string& name) {
  // O_EXCL refuses any entry of the name, a link (even one that leads nowhere) included.
  const int fd =
      openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return Result<File>::failure(errno == EEXIST ? code::file_exists : from_errno(errno));
  auto file = std::make_unique<PosixFile>(fd, false, false);
  WinCode refusal = file->take_share_lock(Share::exclusive);
  if (refusal != code::ok) return Result<File>::failure(refusal);
  return File(std::move(file));
}

WinCode make_folder_in(int folder, const std::string& name) {
  return mkdirat(folder, name.c_str(), 0777) == 0 ? code::ok : not_replacing(errno);
}

WinCode rename_in(int folder, const std::string& from, const std::string& to) {
  struct stat source {};
  if (fstatat(folder, from.c_str(), &source, AT_SYMLINK_NOFOLLOW) != 0) return from_errno(errno);
  if (from == to) return code::ok;
  if (S_ISREG(source.st_mode) && open_elsewhere_at(folder, from, id_of(source)))
    return code::sharing_violation;
  struct stat existing {};
  WinCode renamed = code::ok;
  if (fstatat(folder, to.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && id_of(existing) == id_of(source)) {
    // A new spelling of the entry itself, where the file system ignores case.
    renamed = renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? code::ok : from_errno(errno);
  } else if (renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) != 0) {
    renamed = errno == EINVAL || errno == ENOSYS ? rename_by_link(folder, from, to, S_ISDIR(source.st_mode))
                                                 : not_replacing(errno);
  }
  if (renamed != code::ok) return renamed;
  return fsync(folder) == 0 ? code::ok : from_errno(errno);
}

WinCode set_time_and_read_only_in(int folder, const std::string& name, const FileTime& modified,
                                  bool read_only) {
  // The entry is held by a descriptor of its own from the look at its type to the last
  // change: nothing put in its place meanwhile, and nothing a link leads to, is changed.
  // Such a descriptor reads and writes nothing; the changes reach its entry through the
  // name the system gives it.
  const OwnedFd entry(openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (entry.get() < 0) return from_errno(errno);
  struct stat info {};
  if (fstat(entry.get(), &info) != 0) return from_errno(errno);
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return code::access_denied;
  const std::string itself = "/proc/self/fd/" + std::to_string(entry.get());
  const struct timespec times[2] = {
      {0, UTIME_OMIT}, {static_cast<time_t>(modified.seconds), static_cast<long>(modified.nanoseconds)}};
  if (utimensat(AT_FDCWD, itself.c_str(), times, 0) != 0) return from_errno(errno);
  const mode_t mode = info.st_mode & 07777;
  const mode_t wanted = read_only ? mode & ~write_bits : (mode & write_bits) != 0 ? mode : mode | S_IWUSR;
  if (wanted == mode) return code::ok;
  return fchmodat(AT_FDCWD, itself.c_str(), wanted, 0) == 0 ? code::ok : from_errno(errno);
}

}  // namespace os::posix
