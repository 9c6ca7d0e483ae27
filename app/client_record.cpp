#include "app/client_record.h"

#include "app/client_table.h"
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

}  // namespace delvoka
