// DBCREATE: a new, empty table file from a structure array.
#include <algorithm>

#include "engine/db.h"
#include "engine/dbf1/field_definition.h"
#include "engine/errors.h"
#include "engine/work_area_table.h"

namespace db {

namespace {

using engine::WorkAreas;

// A row passes only as an array of at least four elements in the order text, text, number, number;
// any extra elements are ignored.
bool well_formed_row(const rt::Value& row) {
  if (!row.is_array() || row.array().size() < 4) return false;
  const rt::Array& element = row.array();
  return element[0].is_text() && element[1].is_text() && element[2].is_number() && element[3].is_number();
}

// The empty memo file beside a table with memo fields; false after a raised error.
bool create_memo_file(const std::string& driver, const std::string& table_path) {
  const std::string memo_path = dbf1::memo_file_name(table_path);
  // The file is created with create_always and exclusive sharing, so an existing memo file of that
  // name is replaced while the empty memo header goes in.
  auto opened = os::platform().open_file(memo_path, os::Access::read_write, os::Share::exclusive,
                                         os::Disposition::create_always);
  os::WinCode code = opened.code();
  if (opened.ok()) {
    const std::string bytes = dbf1::empty_memo_file();
    auto put = opened.value()->write_at(0, bytes.data(), bytes.size());
    if (put.ok() && put.value() == bytes.size()) return true;
    // A write that succeeds but puts fewer bytes than asked is reported as a full disk; a failed
    // write keeps its own code, and a failed open keeps the open's code taken above.
    code = put.ok() ? os::code::disk_full : put.code();
  }
  engine::raise_driver_error(driver, {engine::sub::create, code, memo_path, "", 0});
  return false;
}

bool rows_acceptable(const rt::Value& structure) {
  // An empty structure array passes, since all_of is true over no rows; a non-array or any
  // malformed row raises argument error 1014 once.
  const bool acceptable = structure.is_array() &&
                          std::all_of(structure.array().begin(), structure.array().end(), well_formed_row);
  if (!acceptable) engine::raise_argument_error(1014, "DBCREATE");
  return acceptable;
}

// Defines the fields and writes the new file; nullptr after a failure (raised or not).
std::unique_ptr<dbf1::Table> create_table(const engine::Driver& driver, std::string_view file,
                                          const rt::Array& rows) {
  dbf1::NewTable table{driver.name, engine::table_file_name(file, false)};
  switch (dbf1::define_table(rows, table)) {
    case dbf1::DefinitionOutcome::refused_type:
      engine::raise_argument_error(1014, "DBCREATE");
      return nullptr;
    case dbf1::DefinitionOutcome::silent_failure:
      return nullptr;
    case dbf1::DefinitionOutcome::ok:
      break;
  }
  // The fixed header, every field descriptor and two more bytes must fit the maximum header
  // length, so too many fields raise a data-width error before any file is written.
  if (dbf1::header_size + table.descriptor_bytes.size() + 2 > dbf1::max_header_length) {
    engine::raise_driver_error(driver.name, {engine::sub::data_width, 0, std::string(file), "", 0, 20});
    return nullptr;
  }
  std::unique_ptr<dbf1::Table> created = dbf1::Table::create(table);
  // Any version other than 0x03 also gets a memo file; if that fails, the new table is dropped and
  // the caller sees nullptr.
  if (created && table.version != 0x03 && !create_memo_file(driver.name, table.path)) return nullptr;
  return created;
}

// Gives the kept-open table its area; the chosen area becomes current.
void keep_in_area(int number, const engine::Driver& driver, std::unique_ptr<dbf1::Table> table,
                  std::string_view alias) {
  auto area = std::make_unique<engine::WorkArea>();
  area->number = number;
  area->driver = &driver;
  // The alias is kept only when it is valid, is not a reserved area letter and no open area
  // already uses it; otherwise the area gets an empty alias.
  const bool usable = engine::valid_alias(alias) && engine::reserved_letter_area(alias) == 0 &&
                      WorkAreas::of_thread().by_alias(alias) == nullptr;
  area->alias = usable ? engine::normal_alias(alias) : std::string();
  area->table = std::move(table);
  WorkAreas::of_thread().put(std::move(area));
  WorkAreas::of_thread().select(number);
}

}  // namespace

bool DBCREATE(std::string_view file, const rt::Value& structure, std::string_view driver,
              const rt::Value& keep_open, std::string_view alias) {
  if (!rows_acceptable(structure)) return false;
  WorkAreas& areas = WorkAreas::of_thread();
  const int remembered = areas.current_number();
  // keep_open false reuses the current area, true takes the first free one, and a non-logical
  // value creates and closes the table without keeping it. The close on the next line happens
  // before the driver and file are checked, so a later failure still leaves that area closed.
  const bool into_current = keep_open.is_logical() && !keep_open.logical();
  if (into_current && areas.current_area() != nullptr) engine::close_area(remembered);
  // With no area selected (number 0), the table goes to the first free area even when the current
  // one was asked for.
  const int target = into_current && remembered != 0 ? remembered : areas.first_free();
  const engine::Driver* chosen = engine::driver_or_default(driver);
  if (chosen == nullptr) {
    engine::raise_argument_error(1015, "DBCREATE");
    return false;
  }
  std::unique_ptr<dbf1::Table> created = create_table(*chosen, file, structure.array());
  if (!created) return false;
  if (!keep_open.is_logical()) {
    created->close();
    return true;
  }
  keep_in_area(target, *chosen, std::move(created), alias);
  return true;
}

}  // namespace db
