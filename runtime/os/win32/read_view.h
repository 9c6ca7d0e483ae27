// Small reads of an open file served from a read-only view of it instead of one
// ReadFile each. A table scan reads one record at a time, and where a ReadFile costs
// tens of microseconds (a round trip to Wine's server for each) the calls are nearly
// all of a scan's cost.
//
// The view caches nothing of its own: on a local disk a view and ReadFile share the
// system's cache, so every copy gives the file's bytes as they are at that moment,
// including what other handles and processes wrote since the last one. That holds
// only for local disks; a view of a file on a network share is not kept coherent with
// what other machines write, so files there are always read with ReadFile.
//
// While a view exists Windows refuses to cut the file short beneath it, to this
// handle as to every other: the view must go before the open cuts the file itself,
// and when the file is closed.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace os::win32 {

class ReadView {
 public:
  ReadView() = default;
  ~ReadView() { release(); }
  ReadView(const ReadView&) = delete;
  ReadView& operator=(const ReadView&) = delete;

  // Copies n bytes at offset into buffer when the file as it is now holds all of them.
  // False when the caller must read them itself: the range reaches past the end of the
  // file, the file is not on a local disk, or it cannot be viewed.
  bool copy(HANDLE file, std::uint64_t offset, void* buffer, std::size_t n);
  void release();

 private:
  // Views the file as it is now so that the view covers [0, end); false when it cannot.
  bool cover(HANDLE file, std::uint64_t end);

  // Whether reads may be served from a view: not known until the first read that could be;
  // then for the life of the open, unless a view fails.
  enum class Use { unchecked, usable, unusable };

  const unsigned char* base_ = nullptr;
  std::uint64_t viewed_ = 0;  // bytes the view covers, all of them in the file
  Use use_ = Use::unchecked;  // usable: the disk is local and the file can be viewed
};

// Whether a handle's file lies on a disk of this machine: not on a network share (a
// UNC path or a drive letter mapped to one) and not where the system cannot say.
bool on_local_disk(HANDLE file);

}  // namespace os::win32
