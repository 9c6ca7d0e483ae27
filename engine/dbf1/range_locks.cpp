/*
 * Keeps this open's locked byte ranges as a sorted list of disjoint ranges, touching ranges
 * merged, and checks each lock and unlock against it before the operating system sees the request.
 * lock_range reserves the range in the list, then calls the system outside the mutex and takes the
 * reservation back on refusal. unlock_range releases only a range the list holds whole.
 */
#include "engine/dbf1/range_locks.h"

#include <algorithm>
#include <mutex>

#include "runtime/files/fileio.h"

namespace dbf1 {

namespace {

std::mutex& registry_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Saturates: start UINT64_MAX-1 with length 5 ends at UINT64_MAX rather than wrapping to 3.
std::uint64_t end_of(std::uint64_t start, std::uint64_t length) {
  return length > UINT64_MAX - start ? UINT64_MAX : start + length;
}

}  // namespace

// Adds the range unless it overlaps a registered one; ranges that touch merge.
bool RangeLocks::register_range(std::uint64_t start, std::uint64_t length) {
  const std::uint64_t end = end_of(start, length);
  // next is the first range starting at or after start; in a sorted, disjoint list only it and the
  // one before it can overlap.
  auto next = std::lower_bound(ranges_.begin(), ranges_.end(), start,
                               [](const Range& r, std::uint64_t s) { return r.start < s; });
  if (next != ranges_.end() && next->start < end) return false;
  if (next != ranges_.begin() && end_of(std::prev(next)->start, std::prev(next)->length) > start)
    return false;
  Range merged{start, length};
  if (next != ranges_.end() && next->start == end) {
    merged.length = end_of(start, next->length + length) - start;
    next = ranges_.erase(next);
  }
  // With [10,20) registered, adding [20,30) extends that entry to [10,30) instead of inserting a
  // new one.
  if (next != ranges_.begin()) {
    auto before = std::prev(next);
    if (end_of(before->start, before->length) == start) {
      before->length += merged.length;
      return true;
    }
  }
  ranges_.insert(next, merged);
  return true;
}

// Takes [start, end) out of the one registered range that contains it.
void RangeLocks::remove_range(std::uint64_t start, std::uint64_t length) {
  const std::uint64_t end = end_of(start, length);
  for (auto it = ranges_.begin(); it != ranges_.end(); ++it) {
    const std::uint64_t it_end = end_of(it->start, it->length);
    if (it->start > start || it_end < end) continue;
    const Range before{it->start, start - it->start};
    const Range after{end, it_end - end};
    it = ranges_.erase(it);
    // after goes in first and before in front of it, keeping start order: taking [12,15) from
    // [10,20) leaves [10,12) and [15,20).
    if (after.length > 0) it = ranges_.insert(it, after);
    if (before.length > 0) ranges_.insert(it, before);
    return;
  }
}

os::WinCode RangeLocks::lock_range(std::uint64_t start, std::uint64_t length, os::LockWait wait) {
  if (length == 0) return os::code::invalid_parameter;
  {
    std::lock_guard<std::mutex> guard(registry_mutex());
    // Registering before the system call reserves the range, so another thread of this open asking
    // for an overlap is refused at once while this one waits.
    if (!register_range(start, length)) {
      rt::record_file_error(os::code::lock_violation);
      return os::code::lock_violation;
    }
  }
  // A waiting request must not hold the process-wide mutex while it waits.
  os::WinCode code = shared_ ? file_.lock(start, length, wait) : os::code::ok;
  if (code != os::code::ok) {
    std::lock_guard<std::mutex> guard(registry_mutex());
    remove_range(start, length);
  }
  rt::record_file_error(code);
  return code;
}

os::WinCode RangeLocks::unlock_range(std::uint64_t start, std::uint64_t length) {
  std::lock_guard<std::mutex> guard(registry_mutex());
  const std::uint64_t end = end_of(start, length);
  const bool held = std::any_of(ranges_.begin(), ranges_.end(), [&](const Range& r) {
    return r.start <= start && end_of(r.start, r.length) >= end;
  });
  if (!held) {
    rt::record_file_error(os::code::lock_violation);
    return os::code::lock_violation;
  }
  // The system call's result is ignored: only the registry decides the returned code.
  if (shared_) file_.unlock(start, length);
  remove_range(start, length);
  rt::record_file_error(os::code::ok);
  return os::code::ok;
}

std::vector<RangeLocks::Range> RangeLocks::registered() const {
  std::lock_guard<std::mutex> guard(registry_mutex());
  return ranges_;
}

}  // namespace dbf1
