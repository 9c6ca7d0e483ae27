#include "app/client_record_table.h"

#include <vector>

#include "engine/db.h"
#include "runtime/error/error.h"
#include "runtime/os/os.h"

namespace delvoka {

namespace {

constexpr long long client_area = 1;
constexpr const char* record_alias = "ARHIVAKLIJENT";
// A record table is one header and one record: anything larger is not one.
constexpr std::uint64_t largest_table = 1024 * 1024;

// The engine's errors while the record table is made (a full disk, a name refused) are
// this client's archive failing, not the tool's: each is noted and its operation fails
// (by default where the error allows it, else abandoned), and the archive is given up.
class TakenErrors {
 public:
  TakenErrors()
      : previous_(rt::ERRORBLOCK([this](rt::ERROR_& error) {
          failed_ = true;
          if (error.CANDEFAULT()) return rt::Value(false);
          rt::request_break();
          return rt::Value();
        })) {}
  ~TakenErrors() { rt::ERRORBLOCK(previous_); }
  TakenErrors(const TakenErrors&) = delete;
  TakenErrors& operator=(const TakenErrors&) = delete;
  bool failed() const { return failed_; }

 private:
  rt::ErrorHandler previous_;
  bool failed_ = false;
};

rt::Value structure_of(const std::vector<db::FieldInfo>& fields) {
  rt::Array rows;
  for (const db::FieldInfo& field : fields) {
    rows.push_back(rt::Value(rt::Array{rt::Value(field.name), rt::Value(std::string(1, field.type)),
                                       rt::Value(field.length), rt::Value(field.decimals)}));
  }
  return rt::Value(std::move(rows));
}

// Writes the table from the fields and values read; true when every step succeeded.
bool write_record_table(const std::string& path, const std::vector<db::FieldInfo>& fields,
                        const std::vector<rt::Value>& values) {
  if (!db::DBCREATE(path, structure_of(fields), {}, rt::Value(true), record_alias)) return false;
  if (db::ALIAS() != record_alias) return false;
  bool whole = db::DBAPPEND();
  for (std::size_t i = 0; whole && i < values.size(); ++i)
    whole = db::FIELDPUT(static_cast<long long>(i + 1), values[i]);
  db::DBCOMMIT();
  db::DBCLOSEAREA();
  return whole;
}

std::optional<std::string> read_bytes(const std::string& path) {
  auto opened =
      os::platform().open_file(path, os::Access::read, os::Share::shared, os::Disposition::open_existing);
  if (!opened.ok()) return std::nullopt;
  auto size = opened.value()->size();
  if (!size.ok() || size.value() > largest_table) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size.value()), '\0');
  auto got = opened.value()->read_at(0, bytes.data(), bytes.size());
  if (!got.ok() || got.value() != bytes.size()) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::string> client_record_table(const std::string& path) {
  db::DBSELECTAREA(client_area);
  const std::vector<db::FieldInfo> fields = db::DBSTRUCT();
  std::vector<rt::Value> values;
  for (std::size_t i = 0; i < fields.size(); ++i)
    values.push_back(db::FIELDGET(static_cast<long long>(i + 1)));
  bool written = false;
  {
    TakenErrors errors;
    db::DBSELECTAREA(0);  // the first free area: work area 1 is never the one written
    written = write_record_table(path, fields, values) && !errors.failed();
    if (db::ALIAS() == record_alias) db::DBCLOSEAREA();
    db::DBSELECTAREA(client_area);
  }
  std::optional<std::string> bytes = written ? read_bytes(path) : std::nullopt;
  os::platform().delete_file(path);
  return bytes;
}

}  // namespace delvoka
