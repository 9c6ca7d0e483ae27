/*
 * Win32File reads and writes at explicit offsets through OVERLAPPED positions on one handle,
 * splitting each transfer into pieces of at most 1 GiB. Small reads go first to the ReadView when
 * the file is viewed and not opened write-only, falling back to ReadFile when the view cannot
 * serve them. Cutting the file short, directly or while map grows it, releases that view first;
 * map returns a writable view that unmaps itself when destroyed.
 */
#include "runtime/os/win32/file.h"

#include <algorithm>

namespace os::win32 {

namespace {

// The largest count one ReadFile or WriteFile takes.
constexpr std::size_t largest_transfer = 1u << 30;

// Splits a 64-bit offset into its two DWORD halves: 0x100000010 gives Offset 0x10 and OffsetHigh
// 1.
OVERLAPPED at_offset(std::uint64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return where;
}

// Owns a mapped view and unmaps it when destroyed; the mapping handle itself is closed earlier, in
// map.
class MappedView final : public MappedBytes {
 public:
  MappedView(void* address, std::size_t size) : address_(address), size_(size) {}
  ~MappedView() override { UnmapViewOfFile(address_); }
  unsigned char* data() override { return static_cast<unsigned char*>(address_); }
  std::size_t size() const override { return size_; }

 private:
  void* address_;
  std::size_t size_;
};

}  // namespace

Result<std::size_t> Win32File::read_at(std::uint64_t offset, void* buffer, std::size_t n) {
  // Large reads (copies) gain nothing from the view.
  constexpr std::size_t largest_viewed_read = 64 * 1024;
  // A view copy that fails is no error: the read goes on through ReadFile below.
  if (n <= largest_viewed_read && viewed_ && access_ != Access::write &&
      view_.copy(handle_.get(), offset, buffer, n))
    return n;
  std::size_t done = 0;
  auto* bytes = static_cast<char*>(buffer);
  // A 3 GiB read becomes three ReadFile calls of 1 GiB each; the end of the file or a zero-byte
  // answer stops early with what was read.
  while (done < n) {
    OVERLAPPED where = at_offset(offset + done);
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(std::min(n - done, largest_transfer));
    if (!ReadFile(handle_.get(), bytes + done, wanted, &got, &where)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      // An error after some bytes arrived is reported as a short read, not as a failure.
      if (done > 0) break;
      return Result<std::size_t>::failure(last_error());
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

Result<std::size_t> Win32File::write_at(std::uint64_t offset, const void* data, std::size_t n) {
  std::size_t done = 0;
  const auto* bytes = static_cast<const char*>(data);
  while (done < n) {
    OVERLAPPED where = at_offset(offset + done);
    DWORD put = 0;
    const auto wanted = static_cast<DWORD>(std::min(n - done, largest_transfer));
    if (!WriteFile(handle_.get(), bytes + done, wanted, &put, &where)) {
      // As in read_at, a failure after some bytes were written gives the short count.
      if (done > 0) break;
      return Result<std::size_t>::failure(last_error());
    }
    if (put == 0) break;
    done += put;
  }
  return done;
}

Result<std::uint64_t> Win32File::size() {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle_.get(), &size)) return Result<std::uint64_t>::failure(last_error());
  return static_cast<std::uint64_t>(size.QuadPart);
}

WinCode Win32File::truncate(std::uint64_t new_size) {
  view_.release();  // Windows cuts no file short beneath a view, not even this open's own
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(new_size);
  return SetFileInformationByHandle(handle_.get(), FileEndOfFileInfo, &end, sizeof end) ? code::ok
                                                                                        : last_error();
}

WinCode Win32File::flush() { return FlushFileBuffers(handle_.get()) ? code::ok : last_error(); }

WinCode Win32File::lock(std::uint64_t start, std::uint64_t length, LockWait wait) {
  OVERLAPPED where = at_offset(start);
  // Always an exclusive lock; LockWait::yes waits for it, otherwise a range already held fails at
  // once.
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait == LockWait::yes ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  return LockFileEx(handle_.get(), flags, 0, static_cast<DWORD>(length), static_cast<DWORD>(length >> 32),
                    &where)
             ? code::ok
             : last_error();
}

WinCode Win32File::unlock(std::uint64_t start, std::uint64_t length) {
  OVERLAPPED where = at_offset(start);
  return UnlockFileEx(handle_.get(), 0, static_cast<DWORD>(length), static_cast<DWORD>(length >> 32), &where)
             ? code::ok
             : last_error();
}

Result<std::unique_ptr<MappedBytes>> Win32File::map(std::size_t size) {
  using Mapped = Result<std::unique_ptr<MappedBytes>>;
  // A read-only open cannot take a writable mapping, and a mapping of zero bytes is refused here.
  if (access_ == Access::read) return Mapped::failure(code::access_denied);
  if (size == 0) return Mapped::failure(code::invalid_parameter);
  auto current = this->size();
  if (!current.ok()) return Mapped::failure(current.code());
  // A file shorter than the mapping is first grown to its size; a longer one keeps its length and
  // only the first size bytes are mapped.
  if (current.value() < size) {
    WinCode grown = truncate(size);
    if (grown != code::ok) return Mapped::failure(grown);
  }
  const auto length = static_cast<std::uint64_t>(size);
  // The mapping object may close at once: the view keeps it, and the file, alive.
  Handle mapping(CreateFileMappingW(handle_.get(), nullptr, PAGE_READWRITE, static_cast<DWORD>(length >> 32),
                                    static_cast<DWORD>(length), nullptr));
  if (!mapping.valid()) return Mapped::failure(last_error());
  void* address = MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, size);
  if (address == nullptr) return Mapped::failure(last_error());
  return Mapped(std::make_unique<MappedView>(address, size));
}

}  // namespace os::win32
