// The byte-range lock primitive under the table driver: one registry of locked ranges
// per open table file, changed only under one process-wide mutex, in front of the
// operating system's byte-range locks.
//
// The registry refuses, without a system call, any range that overlaps one this open
// already holds: the operating system would grant such a request to the same owner.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/os/os.h"

namespace dbf1 {

class RangeLocks {
 public:
  // `file` must outlive this object. `shared`: whether the file was opened with
  // sharing; a file opened without sharing only uses the registry.
  RangeLocks(os::FileHandle& file, bool shared) : file_(file), shared_(shared) {}

  // 0 when granted; 33 for an overlap with a registered range; otherwise the
  // operating system's refusal. The outcome becomes the file error code.
  os::WinCode lock_range(std::uint64_t start, std::uint64_t length, os::LockWait wait);
  // 0 when a registered range contained the whole range (whatever the system call
  // returned); 33 when none did.
  os::WinCode unlock_range(std::uint64_t start, std::uint64_t length);

  // The registered ranges, sorted by start (tests).
  struct Range {
    std::uint64_t start;
    std::uint64_t length;
    bool operator==(const Range&) const = default;
  };
  std::vector<Range> registered() const;

 private:
  bool register_range(std::uint64_t start, std::uint64_t length);
  void remove_range(std::uint64_t start, std::uint64_t length);

  os::FileHandle& file_;
  bool shared_;
  std::vector<Range> ranges_;
};

}  // namespace dbf1
