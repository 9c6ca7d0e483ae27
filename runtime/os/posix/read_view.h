// Small reads of an open file served from a read-only shared mapping instead of one
// pread each. A system call costs more than a microsecond on the machines the tool
// runs on, and a table scan reads one record at a time, so the call is most of a
// scan's cost.
//
// The view caches nothing of its own: a mapping shares the kernel's page cache, so
// every copy gives the file's bytes as they are at that moment, including what other
// opens and processes wrote since the last one. That holds only where the page cache
// is the file; on network file systems a mapping can keep stale pages that a read
// would fetch again, so the view serves only files on local file systems and every
// other read stays a pread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace os::posix {

class ReadView {
 public:
  ReadView() = default;
  ~ReadView() { release(); }
  ReadView(const ReadView&) = delete;
  ReadView& operator=(const ReadView&) = delete;

  // Copies n bytes at offset into buffer when the file as it is now holds all of them.
  // False when the caller must read them itself: the range reaches past the end of the
  // file, the file system is not local, the file cannot be mapped, or the file was cut
  // short beneath the mapping by a program that did not respect the share mode. (Bytes
  // past such a cut in the page that holds the new end read as zeros, not as a short
  // count, until a read meets a page wholly beyond the cut and so makes the view look at
  // the size again.)
  bool copy(int fd, std::uint64_t offset, void* buffer, std::size_t n);
  // This open cut the file to `size` bytes.
  void truncated(std::uint64_t size);
  // Unmaps. The mapping holds the open's description, and with it the open's locks:
  // it must go when the file is closed.
  void release();

 private:
  // Maps the file as it is now so that it covers [0, end); false when it cannot.
  bool cover(int fd, std::uint64_t end);

  // Whether reads may be served from a mapping: not known until the first read that could
  // be; then for the life of the open, unless a mapping fails.
  enum class Use { unchecked, usable, unusable };

  unsigned char* base_ = nullptr;
  std::size_t mapped_ = 0;      // bytes of address space mapped, beyond the end of the file
  std::uint64_t readable_ = 0;  // bytes known to lie both in the file and in the mapping
  Use use_ = Use::unchecked;    // usable: the file system is local and the file can be mapped
};

}  // namespace os::posix
