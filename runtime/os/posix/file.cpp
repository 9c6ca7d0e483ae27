/*
 * Implements the runtime's file handle over a POSIX descriptor. Reads and writes are positioned
 * with pread and pwrite, so no file offset is shared, and small reads try a ReadView first.
 * Byte-range locks and the open's share mode are open-file-description locks taken through
 * ofd_lock. map gives a shared, writable mapping that is unmapped when released.
 */
#include "runtime/os/posix/file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace os::posix {

namespace {

// Byte-range locks are open-file-description locks: they belong to this open, not to
// the process, so two opens in one process exclude each other and closing another
// descriptor of the file never drops them.
int ofd_lock(int fd, short type, std::uint64_t start, std::uint64_t length, bool wait) {
  struct flock request;
  std::memset(&request, 0, sizeof request);  // l_pid must be 0 for OFD locks
  request.l_type = type;
  request.l_whence = SEEK_SET;
  request.l_start = static_cast<off_t>(start);
  request.l_len = static_cast<off_t>(length);
  int result;
  do {
    result = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &request);
  } while (result != 0 && errno == EINTR && wait);
  return result == 0 ? 0 : errno;
}

class SharedMapping final : public MappedBytes {
 public:
  SharedMapping(void* address, std::size_t size) : address_(address), size_(size) {}
  // The mapping owns its range and unmaps it on destruction.
  ~SharedMapping() override { munmap(address_, size_); }
  unsigned char* data() override { return static_cast<unsigned char*>(address_); }
  std::size_t size() const override { return size_; }

 private:
  void* address_;
  std::size_t size_;
};

WinCode lock_failure(int error) {
  // A conflicting lock shows up as EAGAIN or EACCES, and EDEADLK is folded in too; all three
  // become a lock violation.
  return (error == EAGAIN || error == EACCES || error == EDEADLK) ? code::lock_violation : from_errno(error);
}

}  // namespace

PosixFile::~PosixFile() {
  view_.release();
  if (fd_ >= 0) close(fd_);
}

Result<std::size_t> PosixFile::read_at(std::uint64_t offset, void* buffer, std::size_t n) {
  // Large reads (copies) gain nothing from the view.
  constexpr std::size_t largest_viewed_read = 64 * 1024;
  // A read of up to 64 KiB that the view serves whole returns n; otherwise the read falls through
  // to pread.
  if (n <= largest_viewed_read && view_.copy(fd_, offset, buffer, n)) return n;
  std::size_t done = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (done < n) {
    ssize_t got = pread(fd_, bytes + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      // An error after some bytes were read ends the read with the count so far; only an error
      // before the first byte fails it.
      if (done > 0) break;
      return Result<std::size_t>::failure(from_errno(errno));
    }
    // End of file gives a short count: 50 bytes asked at offset 80 of a 100-byte file return 20.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

Result<std::size_t> PosixFile::write_at(std::uint64_t offset, const void* data, std::size_t n) {
  std::size_t done = 0;
  const auto* bytes = static_cast<const char*>(data);
  while (done < n) {
    ssize_t put = pwrite(fd_, bytes + done, n - done, static_cast<off_t>(offset + done));
    if (put < 0) {
      if (errno == EINTR) continue;
      if (done > 0) break;
      return Result<std::size_t>::failure(from_errno(errno));
    }
    done += static_cast<std::size_t>(put);
  }
  return done;
}

Result<std::uint64_t> PosixFile::size() {
  struct stat info {};
  if (fstat(fd_, &info) != 0) return Result<std::uint64_t>::failure(from_errno(errno));
  return static_cast<std::uint64_t>(info.st_size);
}

Result<FileId> PosixFile::id() const {
  struct stat info {};
  if (fstat(fd_, &info) != 0) return Result<FileId>::failure(from_errno(errno));
  return id_of(info);
}

WinCode PosixFile::truncate(std::uint64_t new_size) {
  if (ftruncate(fd_, static_cast<off_t>(new_size)) != 0) return from_errno(errno);
  // The view is told the new size only after ftruncate succeeded.
  view_.truncated(new_size);
  return code::ok;
}

WinCode PosixFile::flush() { return fsync(fd_) == 0 ? code::ok : from_errno(errno); }

WinCode PosixFile::lock(std::uint64_t start, std::uint64_t length, LockWait wait) {
  // A read-only descriptor cannot hold a write lock; its locks are read locks, which
  // exclude every other open's exclusive lock but not another read-only open's.
  short type = readable_only_ ? F_RDLCK : F_WRLCK;
  int error = ofd_lock(fd_, type, start, length, wait == LockWait::yes);
  return error == 0 ? code::ok : lock_failure(error);
}

WinCode PosixFile::unlock(std::uint64_t start, std::uint64_t length) {
  int error = ofd_lock(fd_, F_UNLCK, start, length, false);
  // Unlocking never waits, and its errors are mapped directly rather than as lock violations.
  return error == 0 ? code::ok : from_errno(error);
}

Result<std::unique_ptr<MappedBytes>> PosixFile::map(std::size_t size) {
  using Mapped = Result<std::unique_ptr<MappedBytes>>;
  if (readable_only_) return Mapped::failure(code::access_denied);
  if (size == 0) return Mapped::failure(code::invalid_parameter);
  auto current = this->size();
  if (!current.ok()) return Mapped::failure(current.code());
  // A file shorter than the mapping is grown first but never shrunk: mapping 4096 bytes of a
  // 100-byte file extends it to 4096.
  if (current.value() < size && ftruncate(fd_, static_cast<off_t>(size)) != 0)
    return Mapped::failure(from_errno(errno));
  void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (address == MAP_FAILED) return Mapped::failure(from_errno(errno));
  return Mapped(std::make_unique<SharedMapping>(address, size));
}

WinCode PosixFile::take_share_lock(Share share) {
  // A writable open asking for exclusive takes a write lock, which conflicts with every other
  // open's lock. Any other open takes a read lock, so shared opens coexist, and a read-only open
  // asking for exclusive keeps out only other opens' write locks.
  short type = (share == Share::exclusive && !readable_only_) ? F_WRLCK : F_RDLCK;
  int error = ofd_lock(fd_, type, share_mode_byte, 1, false);
  if (error == 0) return code::ok;
  return (error == EAGAIN || error == EACCES) ? code::sharing_violation : from_errno(error);
}

}  // namespace os::posix
