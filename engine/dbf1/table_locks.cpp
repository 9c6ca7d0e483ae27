// Record, file and header locks of a shared table at the places of its lock scheme.
#include "engine/dbf1/lock_scheme.h"
#include "engine/dbf1/table.h"
#include "engine/errors.h"

namespace dbf1 {

namespace {

constexpr int header_retry_ms = 20;

LockGeometry geometry_of(const HeaderBytes& header) {
  return {get_u16(&header[at::header_length]), get_u16(&header[at::record_length]),
          (header[at::table_flags] & 1) != 0};
}

}  // namespace

// Every record and file lock and unlock goes through here. An exclusive table locks
// nothing.
bool Table::raw_lock(LockAction action, std::uint64_t record) {
  if (!shared()) return true;
  const LockGeometry geometry = geometry_of(header_);
  const std::optional<LockPlaces> places = lock_places(scheme_, geometry);
  if (!places) return false;
  const std::uint64_t record_byte = record_lock_byte(scheme_, *places, geometry, record);
  switch (action) {
    case LockAction::file_lock:
      if (!locks_.file() &&
          ranges_->lock_range(places->file_start, places->file_length, os::LockWait::no) == 0)
        locks_.took_file();
      return locks_.file();
    case LockAction::file_unlock: {
      if (!locks_.file()) return true;
      locks_.released_file();
      return ranges_->unlock_range(places->file_start, places->file_length) == 0;
    }
    case LockAction::record_lock:
      return locks_.file() || ranges_->lock_range(record_byte, 1, os::LockWait::no) == 0;
    case LockAction::record_unlock:
      return locks_.file() || ranges_->unlock_range(record_byte, 1) == 0;
  }
  return false;
}

// The header lock waits while another program appends or rewrites the header. Only a
// conflict is worth waiting for: any other refusal (a file system without locks, a
// handle that no longer works) would refuse every later attempt as well, so it is
// raised as the engine's lock failure instead.
Table::HeaderLock Table::lock_header() {
  if (!shared()) return HeaderLock::held;
  const std::optional<LockPlaces> places = lock_places(scheme_, geometry_of(header_));
  if (!places) return HeaderLock::refused;
  for (;;) {
    const os::WinCode code = ranges_->lock_range(places->base, 1, os::LockWait::yes);
    if (code == os::code::ok) return HeaderLock::held;
    if (code != os::code::lock_violation) {
      raise_io(engine::sub::lock_failure, code);
      return HeaderLock::failed;
    }
    os::platform().sleep_ms(header_retry_ms);
  }
}

void Table::unlock_header() {
  if (!shared()) return;
  if (const std::optional<LockPlaces> places = lock_places(scheme_, geometry_of(header_)))
    ranges_->unlock_range(places->base, 1);
}

// Writes the buffer back, then releases every record lock in the order taken.
bool Table::release_record_locks() {
  if (locks_.records().empty()) return true;
  if (!write_back()) return false;
  for (std::uint32_t record : locks_.take_records()) raw_lock(LockAction::record_unlock, record);
  return true;
}

// After a lock the current record is read again at its next use, unless it holds
// changes of this work area; at end of file the cursor looks again for the record.
void Table::refresh_current(std::uint64_t record) {
  if (record != recno()) return;
  if (!position_.on_record())
    go_to(static_cast<std::int64_t>(record));
  else if (buffer_state_ == BufferState::clean)
    buffer_state_ = BufferState::unloaded;
}

bool Table::lock_record(std::uint64_t record, bool release_others) {
  if (!shared() || locks_.file()) return true;
  if (record == 0) record = recno();
  if (release_others) {
    if (!release_record_locks()) return false;
  } else if (locks_.has_record(record)) {
    return true;
  }
  if (record > 0xFFFFFFFFull || !raw_lock(LockAction::record_lock, record)) return false;
  locks_.add_record(static_cast<std::uint32_t>(record));
  refresh_current(record);
  return true;
}

// A record lock this area could not release (its change could not be written) keeps
// the file lock out: the file lock's range covers it, and this open's registry refuses
// the overlap.
bool Table::lock_file() {
  if (!shared() || locks_.file()) return true;
  release_record_locks();
  raw_lock(LockAction::file_lock);
  refresh_current(recno());
  return locks_.file();
}

void Table::unlock_all() {
  if (!shared()) return;
  if (!locks_.records().empty()) release_record_locks();
  if (locks_.file()) {
    write_back();
    raw_lock(LockAction::file_unlock);
  }
}

}  // namespace dbf1
