/*
 * Gathers appended bytes in a one-megabyte buffer that sits just after the written_ bytes already
 * in the file. The buffer is written out when it would overflow or on flush, and a block at least
 * as large as the buffer skips it and goes straight to the file.
 */
#include "runtime/zip/output_file.h"

#include <cstring>

namespace zip {

OutputFile::OutputFile(os::FileHandle& file) : file_(file) { buffer_.reserve(buffer_capacity); }

os::WinCode OutputFile::write(std::uint64_t offset, const void* data, std::size_t size) {
  auto written = file_.write_at(offset, data, size);
  if (!written.ok()) return written.code();
  // A write that takes fewer bytes than asked is reported as a full disk.
  return written.value() == size ? os::code::ok : os::code::disk_full;
}

os::WinCode OutputFile::append(const void* data, std::size_t size) {
  // Flushing first keeps the file in order, because the buffered bytes come before the new ones.
  if (buffer_.size() + size > buffer_capacity) {
    const os::WinCode flushed = flush();
    if (flushed != os::code::ok) return flushed;
  }
  if (size >= buffer_capacity) {
    const os::WinCode direct = write(written_, data, size);
    if (direct == os::code::ok) written_ += size;
    return direct;
  }
  const auto* bytes = static_cast<const unsigned char*>(data);
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  return os::code::ok;
}

os::WinCode OutputFile::patch(std::uint64_t offset, const void* data, std::size_t size) {
  if (offset >= written_) {
    std::memcpy(buffer_.data() + (offset - written_), data, size);
    return os::code::ok;
  }
  // The flush comes first so that buffered bytes the patch may reach are already in the file; a
  // later flush then cannot write stale bytes over the patch.
  const os::WinCode flushed = flush();
  return flushed != os::code::ok ? flushed : write(offset, data, size);
}

os::WinCode OutputFile::flush() {
  if (buffer_.empty()) return os::code::ok;
  const os::WinCode result = write(written_, buffer_.data(), buffer_.size());
  if (result != os::code::ok) return result;
  written_ += buffer_.size();
  buffer_.clear();
  return os::code::ok;
}

}  // namespace zip
