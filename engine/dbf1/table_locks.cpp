// Record, file and header locks of a shared table at the places of its lock scheme.
#include <algorithm>

#include "engine/dbf1/lock_scheme.h"
#include "engine/dbf1/table.h"

namespace dbf1 {

namespace {
constexpr int header_retry_ms = 20;
}  // namespace

// Every lock and unlock goes through here. An exclusive table locks nothing.
bool Table::raw_lock(LockAction action, std::uint64_t record) {
  if (!shared_) return true;
  const LockGeometry geometry{get_u16(&header_[at::header_length]), get_u16(&header_[at::record_length]),
                              (header_[at::table_flags] & 1) != 0};
  const std::optional<LockPlaces> places = lock_places(scheme_, geometry);
  if (!places) return false;
  const std::uint64_t record_byte = record_lock_byte(scheme_, *places, geometry, record);
  switch (action) {
    case LockAction::file_lock:
      if (!file_locked_)
        file_locked_ = ranges_->lock_range(places->file_start, places->file_length, os::LockWait::no) == 0;
      return file_locked_;
    case LockAction::file_unlock: {
      if (!file_locked_) return true;
      file_locked_ = false;
      return ranges_->unlock_range(places->file_start, places->file_length) == 0;
    }
    case LockAction::record_lock:
      return file_locked_ || ranges_->lock_range(record_byte, 1, os::LockWait::no) == 0;
    case LockAction::record_unlock:
      return file_locked_ || ranges_->unlock_range(record_byte, 1) == 0;
    case LockAction::header_lock:
      if (header_locked_) return true;
      while (ranges_->lock_range(places->base, 1, os::LockWait::yes) != 0)
        os::platform().sleep_ms(header_retry_ms);
      header_locked_ = true;
      return true;
    case LockAction::header_unlock:
      if (!header_locked_) return true;
      header_locked_ = false;
      return ranges_->unlock_range(places->base, 1) == 0;
  }
  return false;
}

bool Table::is_locked(std::uint64_t record) const {
  return std::find(record_locks_.rbegin(), record_locks_.rend(), record) != record_locks_.rend();
}

// Writes the buffer back, then releases every record lock in the order taken.
bool Table::release_record_locks() {
  if (record_locks_.empty()) return true;
  if (!write_back()) return false;
  for (std::uint32_t record : record_locks_) raw_lock(LockAction::record_unlock, record);
  record_locks_.clear();
  return true;
}

// After a lock the current record is read again at its next use, unless it holds
// changes of this work area; at end of file the cursor looks again for the record.
void Table::refresh_current(std::uint64_t record) {
  if (record != recno_) return;
  if (!positioned_)
    go_to(static_cast<std::int64_t>(record));
  else if (!changed_)
    loaded_ = false;
}

bool Table::lock_record(std::uint64_t record, bool release_others) {
  if (!shared_ || file_locked_) return true;
  if (record == 0) record = recno_;
  if (release_others) {
    if (!release_record_locks()) return false;
  } else if (is_locked(record)) {
    return true;
  }
  if (record > 0xFFFFFFFFull || !raw_lock(LockAction::record_lock, record)) return false;
  record_locks_.push_back(static_cast<std::uint32_t>(record));
  refresh_current(record);
  return true;
}

bool Table::lock_file() {
  if (!shared_ || file_locked_) return true;
  release_record_locks();
  raw_lock(LockAction::file_lock);
  refresh_current(recno_);
  return file_locked_;
}

void Table::unlock_all() {
  if (!shared_) return;
  if (!record_locks_.empty()) release_record_locks();
  if (file_locked_) {
    write_back();
    raw_lock(LockAction::file_unlock);
  }
}

}  // namespace dbf1
