// The archive's bytes on their way to its file: headers gathered into large writes, data
// blocks as large as the buffer written straight from where they lie.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/os/os.h"

namespace zip {

class OutputFile {
 public:
  explicit OutputFile(os::FileHandle& file);

  // Appends bytes at the end; a write the file takes short is a full disk (112).
  os::WinCode append(const void* data, std::size_t size);
  // Overwrites bytes already appended (a local header whose sizes became known later).
  os::WinCode patch(std::uint64_t offset, const void* data, std::size_t size);
  // Writes what is buffered.
  os::WinCode flush();
  // The offset the next appended byte will have.
  std::uint64_t position() const { return written_ + buffer_.size(); }

 private:
  os::WinCode write(std::uint64_t offset, const void* data, std::size_t size);

  static constexpr std::size_t buffer_capacity = 1024 * 1024;
  os::FileHandle& file_;
  std::uint64_t written_ = 0;  // bytes in the file; the buffer follows them
  std::vector<unsigned char> buffer_;
};

}  // namespace zip
