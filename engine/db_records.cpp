// The database functions that move the cursor, read and write fields, append a blank
// record, lock, delete and pack, each on the current work area.
#include "engine/db.h"
#include "engine/dbf1/pack_marker.h"
#include "engine/errors.h"
#include "engine/work_area_table.h"

namespace db {

namespace {

// Raises nothing, unlike table_for; the query functions below use it and answer a neutral value
// (0, empty, NIL, false, or true for EOF_ and BOF) when no area is in use.
dbf1::Table* current_table() {
  engine::WorkArea* area = engine::WorkAreas::of_thread().current_area();
  return area ? area->table.get() : nullptr;
}

// The current table, or nullptr after raising 35/2001 for the operation.
dbf1::Table* table_for(const char* operation) {
  dbf1::Table* table = current_table();
  if (table == nullptr) engine::raise_not_in_use(operation);
  return table;
}

}  // namespace

void DBGOTO(const rt::Value& record) {
  dbf1::Table* table = table_for("DBGOTO");
  if (table == nullptr) return;
  // A NIL record raises argument error 1003 and any other non-number raises the driver's data-type
  // error, so only a number reaches go_to.
  if (record.is_nil()) return engine::raise_argument_error(1003, "DBGOTO");
  if (!record.is_number()) {
    engine::raise_driver_error(table->driver(), {engine::sub::data_type, 0, "", "DBGOTO", 0});
    return;
  }
  table->go_to(record.number().as_int());
}

void DBGOTO(long long record) {
  if (dbf1::Table* table = table_for("DBGOTO")) table->go_to(record);
}

void DBGOTOP() {
  if (dbf1::Table* table = table_for("DBGOTOP")) table->go_top();
}

void DBSKIP(long long count) {
  if (dbf1::Table* table = table_for("DBSKIP")) table->skip(count);
}

bool EOF_() {
  dbf1::Table* table = current_table();
  // With no table both ends count as reached, so a loop testing EOF_ or BOF stops at once.
  return table == nullptr || table->eof();
}

bool BOF() {
  dbf1::Table* table = current_table();
  return table == nullptr || table->bof();
}

long long RECNO() {
  dbf1::Table* table = current_table();
  return table ? static_cast<long long>(table->recno()) : 0;
}

long long RECCOUNT() {
  dbf1::Table* table = current_table();
  return table ? static_cast<long long>(table->record_count()) : 0;
}

long long LASTREC() { return RECCOUNT(); }

long long FCOUNT() {
  dbf1::Table* table = current_table();
  return table ? static_cast<long long>(table->fields().size()) : 0;
}

bool DELETED() {
  dbf1::Table* table = current_table();
  return table != nullptr && table->deleted();
}

rt::Value FIELDGET(long long position) {
  dbf1::Table* table = current_table();
  // Positions count from 1; zero or negative positions, or no area, give NIL without raising.
  if (table == nullptr || position < 1) return rt::Value();
  return table->get(static_cast<std::size_t>(position));
}

bool FIELDPUT(long long position, const rt::Value& value) {
  dbf1::Table* table = current_table();
  return table != nullptr && position >= 1 && table->put(static_cast<std::size_t>(position), value);
}

long long FIELDPOS(std::string_view name) {
  dbf1::Table* table = current_table();
  return table ? static_cast<long long>(table->field_position(name)) : 0;
}

std::string field_bytes(long long position) {
  dbf1::Table* table = current_table();
  // Returns the stored bytes of one field, undecoded: the position must lie in 1..field count and
  // the current record must load, otherwise the result is empty.
  if (table == nullptr || position < 1 || static_cast<std::size_t>(position) > table->fields().size() ||
      !table->load())
    return std::string();
  // Positions count from 1 but the field list is indexed from 0.
  const dbf1::Field& field = table->fields()[static_cast<std::size_t>(position) - 1];
  return table->record_bytes().substr(field.offset, field.length);
}

os::Result<os::FileId> table_file_id() {
  dbf1::Table* table = current_table();
  // With no area the failure carries invalid_handle, so callers get a file error code rather than
  // an id.
  return table ? table->file_id() : os::Result<os::FileId>::failure(os::code::invalid_handle);
}

std::vector<FieldInfo> DBSTRUCT() {
  std::vector<FieldInfo> structure;
  if (dbf1::Table* table = current_table()) {
    for (const dbf1::Field& field : table->fields())
      structure.push_back({field.name, field.type, static_cast<int>(field.length), field.decimals});
  }
  return structure;
}

bool DBAPPEND(bool release_others) {
  dbf1::Table* table = table_for("DBAPPEND");
  return table != nullptr && table->append(release_others);
}

bool RLOCK() {
  dbf1::Table* table = table_for("RLOCK");
  return table != nullptr && table->lock_record(0, true);
}

bool FLOCK() {
  dbf1::Table* table = table_for("FLOCK");
  return table != nullptr && table->lock_file();
}

void DBUNLOCK() {
  if (dbf1::Table* table = table_for("DBUNLOCK")) table->unlock_all();
}

std::vector<long long> DBRLOCKLIST() {
  std::vector<long long> records;
  if (dbf1::Table* table = table_for("DBRLOCKLIST")) {
    // Record numbers widen from 32 bits to long long; the list is empty after the not-in-use error
    // when no area is open.
    for (std::uint32_t record : table->locked_records()) records.push_back(record);
  }
  return records;
}

void DBDELETE() {
  if (dbf1::Table* table = table_for("DBDELETE")) table->set_deleted(true);
}

void DBRECALL() {
  if (dbf1::Table* table = table_for("DBRECALL")) table->set_deleted(false);
}

void DBPACK(std::function<void()> progress, long long every) {
  // Errors are reported under the name __DBPACK; progress and every pass unchanged to the table's
  // pack.
  if (dbf1::Table* table = table_for("__DBPACK")) table->pack(progress, every);
}

bool pack_interrupted(std::string_view file) {
  // Only looks for the pack marker beside the named table file, without opening the table, so it
  // can be asked before DBUSEAREA.
  return dbf1::PackMarker::exists(engine::table_file_name(file));
}

bool pack_finished_at_open() {
  const dbf1::Table* table = current_table();
  return table != nullptr && table->finished_interrupted_pack();
}

}  // namespace db
