#include "runtime/os/posix/read_view.h"

#include <linux/magic.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace os::posix {

namespace {

// Far beyond any table, and well inside the address space.
constexpr std::uint64_t readable_limit = std::uint64_t{1} << 44;

// A copy from a mapping whose file was cut short faults with SIGBUS instead of
// returning a short count. The handler turns such a fault during a copy into a failed
// copy; any other SIGBUS goes where it went before.
thread_local sigjmp_buf* volatile copy_in_progress = nullptr;
struct sigaction earlier_bus_action;

void pass_on_bus_error(int signal, siginfo_t* info, void* context) {
  if ((earlier_bus_action.sa_flags & SA_SIGINFO) != 0) {
    earlier_bus_action.sa_sigaction(signal, info, context);
  } else if (earlier_bus_action.sa_handler != SIG_DFL && earlier_bus_action.sa_handler != SIG_IGN) {
    earlier_bus_action.sa_handler(signal);
  } else {
    // The default ends the process; a fault ignored would only come back.
    ::signal(SIGBUS, SIG_DFL);
    raise(SIGBUS);
  }
}

extern "C" void on_bus_error(int signal, siginfo_t* info, void* context) {
  if (copy_in_progress != nullptr) siglongjmp(*copy_in_progress, 1);
  pass_on_bus_error(signal, info, context);
}

void install_bus_handler() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_sigaction = on_bus_error;
    // SA_NODEFER keeps SIGBUS unblocked when the handler jumps out, so the jump need
    // not restore the signal mask (which would cost the system call this saves).
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &earlier_bus_action);
  });
}

bool copy_guarded(void* to, const unsigned char* from, std::size_t n) {
  sigjmp_buf jump;
  if (sigsetjmp(jump, 0) != 0) {
    copy_in_progress = nullptr;
    return false;
  }
  copy_in_progress = &jump;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(to, from, n);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  copy_in_progress = nullptr;
  return true;
}

// File systems whose page cache is the file itself.
bool on_local_file_system(int fd) {
  struct statfs info {};
  if (fstatfs(fd, &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

std::size_t page_rounded(std::uint64_t bytes) {
  const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  return static_cast<std::size_t>((bytes + page - 1) / page * page);
}

}  // namespace

bool ReadView::copy(int fd, std::uint64_t offset, void* buffer, std::size_t n) {
  if (n == 0 || n > readable_limit || offset > readable_limit - n) return false;
  const std::uint64_t end = offset + n;
  if (end > readable_ && !cover(fd, end)) return false;
  if (copy_guarded(buffer, base_ + offset, n)) return true;
  // Cut short beneath the mapping: what was known of the size no longer holds.
  readable_ = 0;
  return false;
}

void ReadView::truncated(std::uint64_t size) {
  if (size < readable_) readable_ = size;
}

void ReadView::release() {
  if (base_ != nullptr) munmap(base_, mapped_);
  base_ = nullptr;
  mapped_ = 0;
  readable_ = 0;
}

bool ReadView::cover(int fd, std::uint64_t end) {
  if (use_ == Use::unchecked) {
    use_ = on_local_file_system(fd) ? Use::usable : Use::unusable;
    if (use_ == Use::usable) install_bus_handler();
  }
  if (use_ != Use::usable) return false;
  struct stat info {};
  if (fstat(fd, &info) != 0) return false;
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (end > size || size > readable_limit) return false;
  if (end > mapped_) {
    release();
    // Room to grow, so that records other programs append are read without a new
    // mapping each; pages past the end of the file are never touched.
    const std::size_t length = page_rounded(size + size / 2 + 64 * 1024);
    void* address = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) {
      use_ = Use::unusable;
      return false;
    }
    base_ = static_cast<unsigned char*>(address);
    mapped_ = length;
  }
  // Only what the mapping covers counts as readable: a file grown past the room set
  // aside must be mapped again before its far end is copied.
  readable_ = std::min<std::uint64_t>(size, mapped_);
  return true;
}

}  // namespace os::posix
