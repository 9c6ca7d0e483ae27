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
  if (shared()) refresh_count();
  return count_;
}

void Table::to_phantom() {
  position_ = Position::phantom(count_);
  buffer_ = blank_;
  buffer_state_ = BufferState::clean;
}

bool Table::go_to(std::int64_t record) {
  if (!write_back()) return false;
  if (shared() && record > 0 && static_cast<std::uint64_t>(record) > count_) refresh_count();
  if (record >= 1 && static_cast<std::uint64_t>(record) <= count_) {
    position_ = Position::on_record(static_cast<std::uint64_t>(record));
    buffer_state_ = BufferState::unloaded;
  } else {
    to_phantom();
  }
  return true;
}

void Table::skip_deleted_forward() {
  while (position_.on_record() && deleted() && go_to(static_cast<std::int64_t>(recno()) + 1)) {
  }
}

bool Table::go_top() {
  if (!go_to(1)) return false;
  if (deleted_hidden()) skip_deleted_forward();
  return true;
}

// One move of the skip without regard to deleted records.
bool Table::step(std::int64_t count) {
  const auto from = static_cast<std::int64_t>(recno());
  if (count > 0) {
    if (!go_to(from > INT64_MAX - count ? INT64_MAX : from + count)) return false;
    position_.clear_bof();
    return true;
  }
  const bool to_first = count <= -from;
  if (!go_to(to_first ? 1 : from + count)) return false;
  if (to_first) position_.set_bof();
  position_.clear_eof();
  return true;
}

// A backward skip that reached the beginning stands on the first visible record.
void Table::back_to_first_visible() {
  skip_deleted_forward();
  position_.set_bof();
}

bool Table::skip(std::int64_t count) {
  if (count == 0) {
    const Position before = position_;
    if (!go_to(static_cast<std::int64_t>(before.recno()))) return false;
    position_.keep_edge(before);
    return true;
  }
  if (!deleted_hidden()) return step(count);
  const std::int64_t direction = count > 0 ? 1 : -1;
  for (std::int64_t done = 0; done != count; done += direction) {
    if (!step(direction)) return false;
    while (!bof() && !eof() && deleted())
      if (!step(direction)) return false;
    if (bof() || eof()) break;
  }
  if (direction < 0 && bof()) back_to_first_visible();
  if (direction > 0)
    position_.clear_bof();
  else
    position_.clear_eof();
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
  return true;
}

bool Table::load_current() {
  if (position_.on_record() && recno() > count_) {
    if (shared()) refresh_count();
    if (recno() > count_) {
      // The file shrank under the cursor: stand on the blank record, writes ignored.
      position_ = Position::cut_away(recno());
      buffer_ = blank_;
      buffer_state_ = BufferState::clean;
      return true;
    }
  }
  if (!read_record(recno())) return false;
  buffer_state_ = BufferState::clean;
  return true;
}

}  // namespace dbf1
