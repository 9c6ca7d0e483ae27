// Packing: one pass over the file in place. Every record is read once; a kept record
// is written only when it moves (or holds changes), so records before the first
// deleted one are never rewritten. A pack that stops part way leaves the records moved
// so far in their new places and the header's count as it was: no live record is lost.
#include "engine/dbf1/table.h"
#include "engine/errors.h"

namespace dbf1 {

bool Table::pack_records(std::uint64_t& kept, const std::function<void()>& progress, long long every) {
  long long since_call = 0;
  const std::uint64_t total = count_;
  for (std::uint64_t record = 1; record <= total; ++record) {
    recno_ = record;
    positioned_ = true;
    loaded_ = false;
    if (!read_record(record)) return false;
    loaded_ = true;
    if (progress && ++since_call >= every) {
      since_call = 0;
      progress();
    }
    if (deleted_) continue;
    ++kept;
    if (record == kept && !changed_) continue;
    recno_ = kept;
    auto put = file_->write_at(record_offset(kept), buffer_.data(), record_length_);
    if (!put.ok() || put.value() != record_length_)
      return raise_io(engine::sub::write, put.ok() ? 0 : put.code());
    changed_ = false;
    unflushed_ = true;
  }
  if (progress && since_call > 0) progress();
  return true;
}

bool Table::pack(const std::function<void()>& progress, long long every) {
  if (read_only_) {
    engine::raise_driver_error(driver_, {engine::sub::write_not_allowed, 0, "", "", 0});
    return false;
  }
  if (shared_) {
    engine::raise_driver_error(driver_, {engine::sub::exclusive_required, 0, "", "", 0});
    return false;
  }
  if (!write_back()) return false;
  std::uint64_t kept = 0;
  bool whole = false;
  try {
    whole = pack_records(kept, progress, every < 1 ? 1 : every);
  } catch (...) {
    loaded_ = false;  // the buffer may hold a record of another place
    throw;
  }
  if (!whole) {
    loaded_ = false;
    return false;
  }
  if (kept != count_) {
    count_ = kept;
    if (!write_header()) return false;
  }
  return go_to(1);
}

}  // namespace dbf1
