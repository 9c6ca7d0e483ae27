// Opening a table: the file, then the header and the field descriptors.
#include <algorithm>

#include "engine/dbf1/field_codec.h"
#include "engine/dbf1/lock_scheme.h"
#include "engine/dbf1/table.h"
#include "engine/errors.h"
#include "runtime/text/ascii.h"

namespace dbf1 {

namespace {

constexpr unsigned retry_or_default = rt::can::retry | rt::can::fall_back;

}  // namespace

Table::Table(std::string driver, std::string path, os::File file, os::Share share, os::Access access)
    : driver_(std::move(driver)),
      path_(std::move(path)),
      file_(std::move(file)),
      ranges_(std::make_unique<RangeLocks>(*file_, share == os::Share::shared)),
      share_(share),
      access_(access),
      scheme_(scheme_in_force()) {}

Table::~Table() = default;

std::unique_ptr<Table> Table::open(const OpenRequest& request) {
  for (;;) {
    auto opened =
        os::platform().open_file(request.path, request.access, request.share, os::Disposition::open_existing);
    if (opened.ok()) {
      std::unique_ptr<Table> table(
          new Table(request.driver, request.path, std::move(opened.value()), request.share, request.access));
      if (!table->read_structure()) return nullptr;
      // An exclusive writable open is where a pack cut short is finished.
      if (!table->shared() && !table->read_only() && !table->finish_interrupted_pack()) return nullptr;
      return table;
    }
    const engine::DriverError error{engine::sub::open, engine::reported_open_code(opened.code()),
                                    request.path, "", retry_or_default};
    if (engine::raise_driver_error(request.driver, error) != rt::Outcome::retry) return nullptr;
  }
}

// Reads the header until it is whole and its version accepted, or the handler gives up.
bool Table::read_header_bytes() {
  for (;;) {
    auto got = file_->read_at(0, header_.data(), header_size);
    engine::DriverError error{engine::sub::read, got.ok() ? 0 : got.code(), path_, "", retry_or_default};
    if (got.ok() && got.value() == header_size) {
      const unsigned header_length = get_u16(&header_[at::header_length]);
      if (variant_of(header_[at::version]).accepted && header_length >= header_size) return true;
      error.subcode = engine::sub::corruption;  // an unknown variant, or records inside the header
    }
    if (engine::raise_driver_error(driver_, error) != rt::Outcome::retry) return false;
  }
}

// Reads the descriptor area and the fields in it; reading stops at the terminator or
// at the last whole descriptor before the header length.
bool Table::read_descriptors() {
  header_length_ = get_u16(&header_[at::header_length]);
  const std::size_t area = (header_length_ - header_size) / descriptor_size * descriptor_size;
  std::vector<unsigned char> bytes(area);
  for (;;) {
    auto got = file_->read_at(header_size, bytes.data(), area);
    if (got.ok() && got.value() == area) break;
    const engine::DriverError error{got.ok() ? engine::sub::corruption : engine::sub::read,
                                    got.ok() ? 0 : got.code(), path_, "", retry_or_default};
    if (engine::raise_driver_error(driver_, error) != rt::Outcome::retry) return false;
  }
  const bool extended = variant_of(header_[at::version]).extended;
  std::uint32_t offset = 1;
  for (std::size_t at = 0; at < area && bytes[at] != header_terminator; at += descriptor_size) {
    Field field;
    const DescriptorVerdict verdict = read_descriptor(&bytes[at], extended, field);
    field.offset = offset;
    offset += field.length;
    if (verdict != DescriptorVerdict::ok || offset > max_record_length) {
      engine::raise_driver_error(driver_, {engine::sub::corruption, 0, path_, "", rt::can::fall_back});
      return false;
    }
    fields_.push_back(std::move(field));
  }
  // Other programs place records by the header's length and this engine by the fields':
  // where they differ, every record after the first would be read, changed and purged
  // at the wrong place.
  if (get_u16(&header_[at::record_length]) != offset) {
    engine::raise_driver_error(driver_, {engine::sub::corruption, 0, path_, "", rt::can::fall_back});
    return false;
  }
  record_length_ = offset;
  return true;
}

bool Table::read_structure() {
  if (!read_header_bytes() || !read_descriptors()) return false;
  finish_structure();
  refresh_count();
  return go_top();
}

void Table::finish_structure() {
  blank_.assign(record_length_, ' ');
  for (std::size_t at = 0; at < fields_.size(); ++at) {
    blank_field(fields_[at], blank_.data());
    if (fields_[at].kind == Kind::modified_time || fields_[at].kind == Kind::row_version)
      automatic_fields_.push_back(at);
  }
  buffer_ = blank_;
}

std::unique_ptr<Table> Table::create(const NewTable& table) {
  os::File file;
  for (;;) {
    auto opened = os::platform().open_file(table.path, os::Access::read_write, os::Share::exclusive,
                                           os::Disposition::create_always);
    if (opened.ok()) {
      file = std::move(opened.value());
      break;
    }
    const engine::DriverError error{engine::sub::create, opened.code(), table.path, "", retry_or_default};
    if (engine::raise_driver_error(table.driver, error) != rt::Outcome::retry) return nullptr;
  }
  std::unique_ptr<Table> created(
      new Table(table.driver, table.path, std::move(file), os::Share::exclusive, os::Access::read_write));
  created->fields_ = table.fields;
  created->header_length_ = static_cast<std::uint32_t>(header_size + table.descriptor_bytes.size() + 2);
  created->record_length_ = 1;
  for (const Field& field : table.fields) created->record_length_ += field.length;
  created->header_[at::version] = table.version;
  created->finish_structure();
  // The header (with the end-of-file marker at the header length), then the
  // descriptors, the terminator, one padding byte and the marker again.
  if (!created->write_header()) return nullptr;
  std::vector<unsigned char> rest(table.descriptor_bytes);
  rest.insert(rest.end(), {header_terminator, 0x00, end_of_file_marker});
  auto put = created->file_->write_at(header_size, rest.data(), rest.size());
  if (!put.ok() || put.value() != rest.size()) {
    created->raise_io(engine::sub::write, put.ok() ? 0 : put.code());
    return nullptr;
  }
  created->to_phantom();
  return created;
}

std::size_t Table::field_position(std::string_view name) const {
  const std::string_view trimmed = rt::trim_blank_space(name);
  if (trimmed.size() > 63) return 0;
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (rt::equal_ignoring_case(fields_[i].name, trimmed)) return i + 1;
  return 0;
}

bool Table::has_memo_fields() const {
  return std::any_of(fields_.begin(), fields_.end(), [](const Field& f) { return is_memo(f.kind); });
}

bool Table::raise_io(long long subcode, os::WinCode code) {
  engine::raise_driver_error(driver_, {subcode, static_cast<long long>(code), path_, "", 0});
  return false;
}

}  // namespace dbf1
