#pragma once

#include "runtime/os/posix/posix_internal.h"
#include "runtime/os/posix/read_view.h"

namespace os::posix {

class PosixFile final : public FileHandle {
 public:
  PosixFile(int fd, bool readable_only, bool shared)
      : fd_(fd), readable_only_(readable_only), shared_(shared) {}
  ~PosixFile() override;

  Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t n) override;
  Result<std::size_t> write_at(std::uint64_t offset, const void* data, std::size_t n) override;
  Result<std::uint64_t> size() override;
  WinCode truncate(std::uint64_t new_size) override;
  WinCode flush() override;
  WinCode lock(std::uint64_t start, std::uint64_t length, LockWait wait) override;
  WinCode unlock(std::uint64_t start, std::uint64_t length) override;
  bool opened_shared() const override { return shared_; }
  Result<FileId> id() const override;
  Result<std::unique_ptr<MappedBytes>> map(std::size_t size) override;

  // Holds the open's share mode on the reserved byte; 32 on a conflict.
  WinCode take_share_lock(Share share);
  int descriptor() const { return fd_; }

 private:
  int fd_;
  ReadView view_;  // serves the small reads of records and headers
  bool readable_only_;
  bool shared_;
};

// Opens `path`, relative to the open folder `folder` (AT_FDCWD: the current directory),
// with O_NONBLOCK, so that a FIFO put where a file was expected can never hang the
// tool; a file under a lease is waited for as Windows waits for an oplock break. The
// descriptor, or -1 with errno.
int open_nonblocking_at(int folder, const std::string& path, int flags);

// The open of Platform::open_file.
Result<File> open_posix_file(const std::string& path, Access access, Share share, Disposition disposition);

}  // namespace os::posix
