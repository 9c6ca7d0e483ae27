// The record buffer: field access, the write-enable check, write back, appending,
// committing, the header rewrite and the orderly close.
#include <cstring>

#include "engine/dbf1/binary_values.h"
#include "engine/dbf1/field_codec.h"
#include "engine/dbf1/table.h"
#include "engine/errors.h"
#include "runtime/values/settings.h"

namespace dbf1 {

// Holds the header lock for one append or header rewrite. A scope inside another (the
// header rewrite of an append's write back) finds the lock held and leaves it to the
// outer one.
class Table::HeaderLockScope {
 public:
  explicit HeaderLockScope(Table& table)
      : table_(table), outcome_(table.header_lock_ ? HeaderLock::held : table.lock_header()) {
    if (outcome_ == HeaderLock::held && table_.header_lock_ == nullptr) table_.header_lock_ = this;
  }
  ~HeaderLockScope() { release(); }
  HeaderLockScope(const HeaderLockScope&) = delete;
  HeaderLockScope& operator=(const HeaderLockScope&) = delete;
  HeaderLock outcome() const { return outcome_; }
  void release() {
    if (table_.header_lock_ != this) return;
    table_.header_lock_ = nullptr;
    table_.unlock_header();
  }

 private:
  Table& table_;
  HeaderLock outcome_;
};

rt::Value Table::get(std::size_t position) {
  if (position < 1 || position > fields_.size() || !load()) return rt::Value();
  const Field& field = fields_[position - 1];
  rt::Value value = decode_field(field, buffer_.data());
  if (value.is_nil())
    engine::raise_driver_error(driver_, {engine::sub::data_type, 0, "", field.name, rt::can::fall_back});
  return value;
}

bool Table::enable_write() {
  if (unwritten(buffer_state_)) return true;
  if (read_only()) {
    engine::raise_driver_error(driver_, {engine::sub::write_not_allowed, 0, "", "", 0});
    return false;
  }
  if (shared() && !locks_.file() && !locks_.has_record(recno())) {
    engine::raise_driver_error(driver_, {engine::sub::lock_required, 0, "", "", 0});
    return false;
  }
  buffer_state_ = BufferState::changed;
  return true;
}

bool Table::raise_encode_failure(int verdict, const Field& field) {
  const long long subcode =
      verdict == static_cast<int>(EncodeResult::too_wide) ? engine::sub::data_width : engine::sub::data_type;
  return engine::raise_driver_error(driver_, {subcode, 0, "", field.name, rt::can::fall_back}) ==
         rt::Outcome::fall_back;
}

bool Table::put(std::size_t position, const rt::Value& value) {
  if (!load()) return false;
  if (position < 1 || position > fields_.size()) return false;
  if (!position_.on_record()) return true;  // the phantom record takes no values
  if (!enable_write()) return false;
  const Field& field = fields_[position - 1];
  const EncodeResult result = encode_field(field, buffer_.data(), value);
  if (result == EncodeResult::ok) return true;
  return raise_encode_failure(static_cast<int>(result), field);
}

bool Table::deleted() { return load() && buffer_deleted(); }

bool Table::set_deleted(bool on) {
  if (!load()) return false;
  if (!position_.on_record()) return true;
  if (!enable_write()) return false;
  buffer_[0] = on ? '*' : ' ';
  return true;
}

bool Table::put_record_bytes(std::string_view bytes) {
  if (!load()) return false;
  if (!position_.on_record()) return true;
  if (!enable_write()) return false;
  std::memcpy(buffer_.data(), bytes.data(), bytes.size() < buffer_.size() ? bytes.size() : buffer_.size());
  return true;
}

// The modification time and the row version change with every record write.
void Table::stamp_automatic_fields() {
  for (std::size_t at : automatic_fields_) {
    const Field& field = fields_[at];
    char* bytes = buffer_.data() + field.offset;
    if (field.kind == Kind::modified_time) stamp_now(bytes);
    if (field.kind == Kind::row_version) put_le(bytes, 8, get_le(bytes, 8) + 1);
  }
}

bool Table::write_back() {
  if (!unwritten(buffer_state_)) return true;
  stamp_automatic_fields();
  auto put = file_->write_at(record_offset(recno()), buffer_.data(), record_length_);
  if (!put.ok() || put.value() != record_length_)
    return raise_io(engine::sub::write, put.ok() ? 0 : put.code());
  if (buffer_state_ == BufferState::appended) pending_.count_changed();
  buffer_state_ = BufferState::clean;
  pending_.wrote();
  if (shared() && pending_.header()) return write_header();
  return true;
}

bool Table::append(bool release_others) {
  if (!write_back()) return false;
  if (read_only()) {
    engine::raise_driver_error(driver_, {engine::sub::write_not_allowed, 0, "", "", 0});
    return false;
  }
  HeaderLockScope append_lock(*this);
  if (shared()) {
    // A lock call that failed outright has raised its error: the append only fails.
    if (append_lock.outcome() == HeaderLock::failed) return false;
    refresh_count();
    const std::uint64_t record = count_ + 1;
    if (append_lock.outcome() != HeaderLock::held ||
        (!locks_.file() && !locks_.has_record(record) && !lock_record(record, release_others))) {
      append_lock.release();
      engine::raise_driver_error(driver_, {engine::sub::append_lock, 0, "", "", rt::can::fall_back});
      return false;
    }
  }
  buffer_ = blank_;
  buffer_state_ = BufferState::appended;
  pending_.count_changed();
  position_ = Position::on_record(++count_);
  return !shared() || write_back();
}

void Table::flush_if_hard() {
  if (!pending_.flush() || !rt::setting_on(rt::set_id::hardcommit)) return;
  file_->flush();
  pending_.flushed();
}

bool Table::commit() {
  if (!write_back()) return false;
  if (pending_.header() && !write_header()) return false;
  flush_if_hard();
  return true;
}

void Table::close() {
  write_back();
  unlock_all();
  if (pending_.header()) write_header();
  flush_if_hard();
  file_.reset();
}

// Exclusive tables end with the marker right after the last record; failures to
// write it or to cut the file raise nothing.
bool Table::write_end_and_cut() {
  const std::uint64_t end = record_offset(count_ + 1);
  const unsigned char marker = end_of_file_marker;
  auto put = file_->write_at(end, &marker, 1);
  return put.ok() && put.value() == 1 && file_->truncate(end + 1) == os::code::ok;
}

// The header bytes a rewrite stores, apart from the record count: flags, version and
// today's date recomputed; header and record length from the open table; every other
// byte as it was read.
HeaderBytes Table::rewritten_header() const {
  HeaderBytes header = header_;
  const bool extended = variant_of(header_[at::version]).extended;
  header[at::table_flags] = static_cast<unsigned char>((header_[at::table_flags] & 1) |
                                                       (extended ? header_[at::table_flags] & 2 : 0));
  header[at::version] = rewritten_version(header_[at::version]);
  const os::LocalDateTime today = os::platform().local_now();
  header[at::update_year] = static_cast<unsigned char>((today.year - 1900) & 0xFF);
  header[at::update_year + 1] = static_cast<unsigned char>(today.month);
  header[at::update_year + 2] = static_cast<unsigned char>(today.day);
  put_u16(&header[at::header_length], static_cast<std::uint16_t>(header_length_));
  put_u16(&header[at::record_length], static_cast<std::uint16_t>(record_length_));
  return header;
}

bool Table::write_header() {
  if (read_only()) {
    engine::raise_driver_error(driver_, {engine::sub::write_not_allowed, 0, "", "", 0});
    return false;
  }
  HeaderBytes header = rewritten_header();
  // Shared: the count others' appends left, under the header lock. Exclusive: our own.
  std::optional<HeaderLockScope> header_lock;
  if (shared()) {
    header_lock.emplace(*this);
    // Without the header lock another program's append could interleave with this
    // rewrite; the header stays as it is and a later write tries again.
    if (header_lock->outcome() != HeaderLock::held) return false;
    refresh_count();
  } else {
    write_end_and_cut();
  }
  put_u32(&header[at::record_count], static_cast<std::uint32_t>(count_));
  auto put = file_->write_at(0, header.data(), header_size);
  if (!put.ok() || put.value() != header_size) return raise_io(engine::sub::write, put.ok() ? 0 : put.code());
  header_ = header;
  pending_.header_written();
  return true;
}

}  // namespace dbf1
