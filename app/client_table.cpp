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

std::string client_table_file() { return std::string(client_table_for_work) + ".dbf"; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A whole number as a numeric field of that many decimals holds it, the whole field
// read: blanks, an optional minus sign, digits, and where there are decimals a point
// and that many zeros. Nullopt for anything else, and for more digits than fit.
std::optional<long long> whole_number_in(std::string_view text, int decimals) {
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return std::nullopt;
  const bool negative = text[at] == '-';
  if (negative) ++at;
  const std::size_t digits = at;
  while (at < text.size() && is_digit(text[at])) ++at;
  const std::size_t count = at - digits;
  if (count == 0 || count > 18) return std::nullopt;
  if (decimals > 0) {
    if (at == text.size() || text[at] != '.') return std::nullopt;
    const std::string_view fraction = text.substr(at + 1);
    if (fraction.size() != static_cast<std::size_t>(decimals) ||
        fraction.find_first_not_of('0') != std::string_view::npos)
      return std::nullopt;
    at = text.size();
  }
  if (at != text.size()) return std::nullopt;
  const long long value = std::stoll(std::string(text.substr(digits, count)));
  return negative ? -value : value;
}

// The folder that held the table work area 1 opened, as it was at the open.
std::optional<os::FileId> opened_table_folder;

// The folder is taken by its path around a look at the table's path, and counts only
// when that path led to the very file the open holds and the folder stayed the same
// meanwhile: a tree renamed away during the open leaves no identity, and the purge
// then refuses.
void note_opened_table() {
  opened_table_folder.reset();
  auto& system = os::platform();
  const auto folder = system.file_id(data_folder_for_work);
  const auto table = db::table_file_id();
  if (!folder.ok() || !table.ok() || !open_table_in_place()) return;
  const auto folder_after = system.file_id(data_folder_for_work);
  if (folder_after.ok() && folder_after.value() == folder.value()) opened_table_folder = folder.value();
}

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

ClientNumberReader::ClientNumberReader() {
  db::DBSELECTAREA(1);
  position_ = db::FIELDPOS("BROJ");
  if (position_ == 0) return;
  const db::FieldInfo info = db::DBSTRUCT()[static_cast<std::size_t>(position_ - 1)];
  numeric_ = info.type == 'N' || info.type == 'F';
  decimals_ = info.decimals;
}

std::optional<long long> ClientNumberReader::known() const {
  if (!numeric_) return std::nullopt;
  return whole_number_in(stored(), decimals_);
}

std::string ClientNumberReader::stored() const { return db::field_bytes(position_); }

long long live_record_numbered(long long number, long long except) {
  const ClientNumberReader reader;
  long long found = 0;
  const long long count = db::RECCOUNT();
  for (long long record = 1; record <= count && found == 0; ++record) {
    if (record == except) continue;
    db::DBGOTO(record);
    if (!db::DELETED() && reader.known() == number) found = record;
  }
  db::DBGOTO(except);
  return found;
}

bool open_client_table(bool shared) {
  db::DBSELECTAREA(1);
  opened_table_folder.reset();
  if (held_by_server_client(client_table_file(), shared)) return false;
  if (!db::DBUSEAREA(false, {}, client_table_for_work, std::nullopt, shared, false)) return false;
  note_opened_table();
  return true;
}

std::optional<os::FileId> open_table_folder() { return opened_table_folder; }

bool open_table_in_place() {
  db::DBSELECTAREA(1);
  const auto open = db::table_file_id();
  const auto by_path = os::platform().file_id(client_table_file());
  return open.ok() && by_path.ok() && open.value() == by_path.value();
}

}  // namespace delvoka
