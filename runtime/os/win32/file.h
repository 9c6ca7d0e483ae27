#pragma once

#include "runtime/os/win32/read_view.h"
#include "runtime/os/win32/win32_internal.h"

namespace os::win32 {

class Win32File final : public FileHandle {
 public:
  // A file others may cut short while it is open must not be `viewed`: Windows refuses
  // to cut a file short beneath a view, even another program's.
  Win32File(Handle handle, Access access, bool shared, bool viewed = true)
      : handle_(std::move(handle)), access_(access), shared_(shared), viewed_(viewed) {}
  ~Win32File() override { view_.release(); }

  Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t n) override;
  Result<std::size_t> write_at(std::uint64_t offset, const void* data, std::size_t n) override;
  Result<std::uint64_t> size() override;
  WinCode truncate(std::uint64_t new_size) override;
  WinCode flush() override;
  WinCode lock(std::uint64_t start, std::uint64_t length, LockWait wait) override;
  WinCode unlock(std::uint64_t start, std::uint64_t length) override;
  bool opened_shared() const override { return shared_; }
  Result<FileId> id() const override { return handle_id(handle_.get()); }
  Result<std::unique_ptr<MappedBytes>> map(std::size_t size) override;

  HANDLE native() const { return handle_.get(); }

 private:
  Handle handle_;
  ReadView view_;  // serves the small reads of records and headers
  Access access_;
  bool shared_;
  bool viewed_;
};

// The open of Platform::open_file.
Result<File> open_win32_file(const std::string& path, Access access, Share share, Disposition disposition);

}  // namespace os::win32
