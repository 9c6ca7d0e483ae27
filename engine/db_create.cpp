// DBCREATE: a new, empty table file from a structure array.
#include <algorithm>

#include "engine/db.h"
#include "engine/dbf1/field_definition.h"
#include "engine/errors.h"
#include "engine/workareas.h"
#include "runtime/files/fileio.h"

namespace db {

namespace {

using engine::WorkAreas;

bool well_formed_row(const rt::Value& row) {
  if (!row.is_array() || row.array().size() < 4) return false;
  const rt::Array& element = row.array();
  return element[0].is_text() && element[1].is_text() && element[2].is_number() && element[3].is_number();
}

bool create_memo_file(const std::string& table_path) {
  auto opened = os::platform().open_file(dbf1::memo_file_name(table_path), os::Access::read_write,
                                         os::Share::exclusive, os::Disposition::create_always);
  if (!opened.ok()) return false;
  const std::string bytes = dbf1::empty_memo_file();
  auto put = opened.value()->write_at(0, bytes.data(), bytes.size());
  return put.ok() && put.value() == bytes.size();
}

// Gives the kept-open table its area; the chosen area becomes current.
void keep_in_area(int number, const engine::Driver& driver, std::unique_ptr<dbf1::Table> table,
                  std::string_view alias) {
  auto area = std::make_unique<engine::WorkArea>();
  area->number = number;
  area->driver = &driver;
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
  if (!structure.is_array()) {
    engine::raise_argument_error(1014, "DBCREATE");
    return false;
  }
  const rt::Array& rows = structure.array();
  if (!std::all_of(rows.begin(), rows.end(), well_formed_row)) {
    engine::raise_argument_error(1014, "DBCREATE");
    return false;
  }
  WorkAreas& areas = WorkAreas::of_thread();
  const int remembered = areas.current_number();
  const bool into_current = keep_open.is_logical() && !keep_open.logical();
  if (into_current && areas.current_area() != nullptr) engine::close_area(remembered);
  const int target = into_current && remembered != 0 ? remembered : areas.first_free();
  const engine::Driver* chosen = engine::driver_or_default(driver);
  if (chosen == nullptr) {
    engine::raise_argument_error(1015, "DBCREATE");
    return false;
  }
  dbf1::NewTable table{chosen->name, engine::table_file_name(file, false)};
  switch (dbf1::define_table(rows, table)) {
    case dbf1::DefinitionOutcome::refused_type:
      engine::raise_argument_error(1014, "DBCREATE");
      return false;
    case dbf1::DefinitionOutcome::silent_failure:
      return false;
    case dbf1::DefinitionOutcome::ok:
      break;
  }
  if (dbf1::header_size + table.descriptor_bytes.size() + 2 > dbf1::max_header_length) {
    engine::raise_driver_error(chosen->name, {engine::sub::data_width, 0, std::string(file), "", 0, 20});
    return false;
  }
  std::unique_ptr<dbf1::Table> created = dbf1::Table::create(table);
  if (!created) return false;
  if (table.version != 0x03 && !create_memo_file(table.path)) rt::record_file_error(os::code::gen_failure);
  if (!keep_open.is_logical()) {
    created->close();
    return true;
  }
  keep_in_area(target, *chosen, std::move(created), alias);
  return true;
}

}  // namespace db
