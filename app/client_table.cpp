#include "app/client_table.h"

#include "app/other_programs.h"
#include "engine/db.h"
#include "runtime/error/error.h"
#include "runtime/values/routines.h"

namespace delvoka {

namespace {

// A field of the client table that holds a value of another kind than the layout
// says: the system's own expressions would fail with an argument error here.
void kind_mismatch(const char* field) {
  rt::raise({1, 1066, "BASE", 0, "", std::string(client_alias) + "->" + field});
}

rt::Value field(const char* name) { return db::alias_field(client_alias, name); }

rt::Array row_of(bool marked, const std::string& name, const rt::Number& number) {
  // Built element by element: a braced list would copy every value once more, and the
  // grid fill builds thousands of rows.
  rt::Array row;
  row.reserve(3);
  row.emplace_back(marked ? 1 : 0);
  row.emplace_back(rt::ALLTRIM(name));
  row.emplace_back(rt::number_text(number));
  return row;
}

}  // namespace

std::string program_folder() { return rt::CFILEPATH(rt::ZQ_PROGNAME()); }

std::string client_table_beside_program() { return program_folder() + "\\data\\klijenti.dbf"; }

rt::Value current_layout() {
  auto row = [](const char* name, const char* type, int length) {
    return rt::Value(rt::Array{rt::Value(name), rt::Value(type), rt::Value(length), rt::Value(0)});
  };
  return rt::Value(rt::Array{row("BROJ", "N", 4), row("DATUM", "D", 8), row("NAZIV", "C", 35),
                             row("ADRESA", "C", 35), row("ZIRO", "C", 35), row("NAZIV1", "C", 35),
                             row("TELEFON", "C", 35), row("GRUPA", "C", 20), row("BRISATI", "L", 1)});
}

rt::Number client_number() {
  rt::Value broj = field("BROJ");
  if (broj.is_number()) return broj.number();
  if (!broj.is_nil()) kind_mismatch("BROJ");
  return rt::Number::integer(0);
}

bool client_marked() {
  rt::Value mark = field("BRISATI");
  if (!mark.is_logical() && !mark.is_nil()) kind_mismatch("BRISATI");
  return mark.is_logical() && mark.logical();
}

rt::Array client_row() {
  const bool marked = client_marked();
  rt::Value name = field("NAZIV");
  if (!name.is_text() && !name.is_nil()) kind_mismatch("NAZIV");
  return row_of(marked, name.is_text() ? name.text() : std::string(), client_number());
}

ClientRowReader::ClientRowReader() {
  if (db::ALIAS() != client_alias) return;
  mark_ = db::FIELDPOS("BRISATI");
  name_ = db::FIELDPOS("NAZIV");
  number_ = db::FIELDPOS("BROJ");
}

rt::Array ClientRowReader::row() const {
  if (mark_ == 0 || name_ == 0 || number_ == 0) return client_row();
  const rt::Value mark = db::FIELDGET(mark_);
  const rt::Value name = db::FIELDGET(name_);
  const rt::Value number = db::FIELDGET(number_);
  if (!mark.is_logical() || !name.is_text() || !number.is_number()) return client_row();
  return row_of(mark.logical(), name.text(), number.number());
}

bool open_client_table(bool shared) {
  db::DBSELECTAREA(1);
  if (held_by_server_client(std::string(client_table_for_work) + ".dbf", shared)) return false;
  return db::DBUSEAREA(false, {}, client_table_for_work, std::nullopt, shared, false);
}

}  // namespace delvoka
