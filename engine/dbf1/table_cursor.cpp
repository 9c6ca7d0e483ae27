// Positioning and loading: the cursor moves without touching the file; a record is read
// only when one of its fields (or its deleted flag) is first needed.
#include <cstring>

#include "engine/dbf1/table.h"
#include "engine/errors.h"
#include "runtime/values/settings.h"

namespace dbf1 {

namespace {

constexpr std::uint64_t max_record_count = 0xFFFFFFFFull;

bool deleted_hidden() { return rt::setting_on(rt::set_id::deleted); }

}  // namespace

void Table::refresh_count() {
  auto size = file_->size();
  if (!size.ok()) return;  // keep the count known so far
  const std::uint64_t bytes = size.value();
  const std::uint64_t records = bytes > header_length_ ? (bytes - header_length_) / record_length_ : 0;
  count_ = records < max_record_count ? records : max_record_count;
}

std::uint64_t Table::record_count() {
  if (shared_) refresh_count();
  return count_;
}

void Table::to_phantom() {
  recno_ = count_ + 1;
  bof_ = eof_ = true;
  positioned_ = false;
  deleted_ = false;
  buffer_ = blank_;
  loaded_ = true;
}

bool Table::go_to(std::int64_t record) {
  if (!write_back()) return false;
  if (shared_ && record > 0 && static_cast<std::uint64_t>(record) > count_) refresh_count();
  if (record >= 1 && static_cast<std::uint64_t>(record) <= count_) {
    recno_ = static_cast<std::uint64_t>(record);
    bof_ = eof_ = false;
    positioned_ = true;
    loaded_ = false;
  } else {
    to_phantom();
  }
  return true;
}

void Table::skip_deleted_forward() {
  while (positioned_ && deleted() && go_to(static_cast<std::int64_t>(recno_) + 1)) {
  }
}

bool Table::go_top() {
  if (!go_to(1)) return false;
  if (deleted_hidden()) skip_deleted_forward();
  return true;
}

// One move of the skip without regard to deleted records.
bool Table::step(std::int64_t count) {
  const auto from = static_cast<std::int64_t>(recno_);
  if (count > 0) {
    if (!go_to(from > INT64_MAX - count ? INT64_MAX : from + count)) return false;
    bof_ = false;
    return true;
  }
  const bool to_first = count <= -from;
  if (!go_to(to_first ? 1 : from + count)) return false;
  if (to_first) bof_ = true;
  if (positioned_) eof_ = false;
  return true;
}

// A backward skip that reached the beginning stands on the first visible record.
void Table::back_to_first_visible() {
  skip_deleted_forward();
  bof_ = true;
}

bool Table::skip(std::int64_t count) {
  if (count == 0) {
    const bool bof = bof_, eof = eof_;
    if (!go_to(static_cast<std::int64_t>(recno_))) return false;
    bof_ = bof;
    eof_ = eof;
    return true;
  }
  if (!deleted_hidden()) return step(count);
  const std::int64_t direction = count > 0 ? 1 : -1;
  for (std::int64_t done = 0; done != count; done += direction) {
    if (!step(direction)) return false;
    while (!bof_ && !eof_ && deleted())
      if (!step(direction)) return false;
    if (bof_ || eof_) break;
  }
  if (direction < 0 && bof_) back_to_first_visible();
  if (direction > 0)
    bof_ = false;
  else if (positioned_)
    eof_ = false;
  return true;
}

bool Table::read_record(std::uint64_t record) {
  auto got = file_->read_at(record_offset(record), buffer_.data(), record_length_);
  if (!got.ok() || got.value() != record_length_)
    return raise_io(engine::sub::read, got.ok() ? 0 : got.code());
  // Enciphered tables mark records "D" (deleted) and "E" (live).
  if (buffer_[0] == 'D')
    buffer_[0] = '*';
  else if (buffer_[0] == 'E')
    buffer_[0] = ' ';
  deleted_ = buffer_[0] == '*';
  return true;
}

bool Table::load_current() {
  if (positioned_ && recno_ > count_) {
    if (shared_) refresh_count();
    if (recno_ > count_) {
      // The file shrank under the cursor: stand on the blank record, writes ignored.
      const std::uint64_t record = recno_;
      to_phantom();
      recno_ = record;
      bof_ = false;
      return true;
    }
  }
  if (!read_record(recno_)) return false;
  loaded_ = true;
  return true;
}

}  // namespace dbf1
