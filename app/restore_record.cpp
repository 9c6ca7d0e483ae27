/*
 * Checks the client record an archive carries and later adds it to the client table.
 * read_archived_record first reads the layout of work area 1, then writes the archive's table
 * bytes to a scratch file in the data folder. It opens that file in a free work area while
 * EngineErrorsAsRefusal is in force, and take_record tests it there. It then closes and deletes
 * the file and selects area 1 again. append_archived_record puts the fields take_record gathered
 * into a new record of area 1's table, by the same 1-based positions.
 */
#include "app/restore_record.h"

#include "app/client_table.h"
#include "app/folder_removal.h"
#include "app/restore_texts.h"
#include "engine/db.h"
#include "runtime/error/error.h"
#include "runtime/values/routines.h"

namespace delvoka {

namespace {

// Errors the engine raises while it reads an archive's table end the read, never the
// tool: each one the raiser can survive is answered with its own failure behaviour and
// remembered; any other goes on to the handler in force.
class EngineErrorsAsRefusal {
 public:
  EngineErrorsAsRefusal() {
    // ERRORBLOCK hands back the handler it replaces; keeping it in previous_ lets errors this
    // class will not absorb reach it, and lets the destructor put it back.
    previous_ = rt::ERRORBLOCK([this](rt::ERROR_& error) -> rt::Value {
      // Only an error that can default and offers no substitute is absorbed; any other is passed
      // on unchanged to the previous handler.
      if (!error.CANDEFAULT() || error.CANSUBSTITUTE()) return previous_(error);
      // Only the first absorbed error is kept, so later errors caused by the first do not hide it;
      // description "X" with codes 20 and 1012 is kept as "X (20/1012)".
      if (first_.empty())
        first_ = error.DESCRIPTION() + " (" + std::to_string(error.GENCODE()) + "/" +
                 std::to_string(error.SUBCODE()) + ")";
      // False is the failure value the raising engine call goes on with, so the read fails without
      // ending the tool.
      return rt::Value(false);
    });
  }
  // The handler in force before construction is restored when the scope ends, so absorption covers
  // only the archive's read.
  ~EngineErrorsAsRefusal() { rt::ERRORBLOCK(previous_); }
  // A copy would restore the same saved handler a second time, and its installed lambda would
  // still point at the original object.
  EngineErrorsAsRefusal(const EngineErrorsAsRefusal&) = delete;
  EngineErrorsAsRefusal& operator=(const EngineErrorsAsRefusal&) = delete;
  const std::string& first() const { return first_; }

 private:
  rt::ErrorHandler previous_;
  std::string first_;
};

// Fields must match one for one in the same order by name, type, length and decimals; the same
// fields in another order are a different layout.
bool same_layout(const std::vector<db::FieldInfo>& a, const std::vector<db::FieldInfo>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].length != b[i].length ||
        a[i].decimals != b[i].decimals)
      return false;
  return true;
}

// Right-aligned digits after blanks, as the suite writes a client number.
bool holds_number(const std::string& bytes, long long client) {
  // For bytes "  5" and client 5, first is 2 and "5" equals to_string(5). An all-blank field gives
  // npos and false; "005" or a trailing blank does not match.
  const std::size_t first = bytes.find_first_not_of(' ');
  return first != std::string::npos && bytes.substr(first) == std::to_string(client);
}

RecordCheck refused(std::string why) { return RecordCheck{std::nullopt, std::move(why)}; }

// Reads the one record of the table open in the current area.
RecordCheck take_record(long long client, const std::vector<db::FieldInfo>& layout) {
  const RestoreTexts& t = restore_texts();
  // The layout compared against was taken from work area 1 before the current area changed.
  if (!same_layout(db::DBSTRUCT(), layout)) return refused(t.record_layout);
  if (db::RECCOUNT() != 1) return refused(t.record_count);
  db::DBGOTOP();
  if (db::DELETED()) return refused(t.record_deleted);
  // BROJ is compared as raw field bytes, not through the engine's numeric value.
  if (!holds_number(db::field_bytes(db::FIELDPOS("BROJ")), client)) return refused(t.record_number);
  ArchivedRecord record;
  // Positions run from 1 to FCOUNT, so fields[i] holds field i+1; append_archived_record writes
  // them back by that rule.
  for (long long position = 1; position <= db::FCOUNT(); ++position)
    record.fields.push_back(db::FIELDGET(position));
  const rt::Value name = db::FIELDGET(db::FIELDPOS("NAZIV"));
  // A NAZIV that is not text leaves the name empty instead of refusing the record.
  record.name = name.is_text() ? rt::ALLTRIM(name.text()) : std::string();
  return RecordCheck{std::move(record), std::string()};
}

os::WinCode write_new_file(os::FolderHandle& folder, const std::string& name, const std::string& bytes) {
  auto file = folder.create_file(name);
  if (!file.ok()) return file.code();
  auto written = file.value()->write_at(0, bytes.data(), bytes.size());
  if (!written.ok()) return written.code();
  // A write shorter than the bytes is reported as disk_full.
  return written.value() == bytes.size() ? os::code::ok : os::code::disk_full;
}

}  // namespace

RecordCheck read_archived_record(const std::string& bytes, long long client, os::FolderHandle& data) {
  const RestoreTexts& t = restore_texts();
  // Area 1 must be current so DBSTRUCT returns the client table's layout.
  db::DBSELECTAREA(1);
  const std::vector<db::FieldInfo> layout = db::DBSTRUCT();
  // A name no client table or client folder has; one left by a restore that was killed
  // here is that restore's own.
  const std::string name = client_folder_name(rt::Number::integer(client)) + ".vracanje.dbf";
  os::WinCode code = write_new_file(data, name, bytes);
  // Only an existing file is deleted and the write tried once more; any other failure code is
  // final.
  if (code == os::code::file_exists) {
    data.delete_entry(name);
    code = write_new_file(data, name, bytes);
  }
  if (code != os::code::ok) {
    // A partly written file is removed before the refusal, which names the file and the code.
    data.delete_entry(name);
    return refused(t.write_failed + name + " (" + std::to_string(code) + ")");
  }
  RecordCheck check;
  {
    // The handler is in force for the open, the read and the close only; it is gone before area 1
    // is selected again.
    EngineErrorsAsRefusal errors;
    db::DBSELECTAREA(0);
    const std::string path = std::string(data_folder_for_work) + "\\" + name;
    if (db::DBUSEAREA(false, {}, path, std::string(), false, true)) {
      check = take_record(client, layout);
      db::DBCLOSEAREA();
    }
    // An absorbed engine error outranks whatever take_record returned, so a record read amid
    // engine errors is never used; a failed open with no error and no refusal is refused naming
    // the file.
    if (!errors.first().empty())
      check = refused(t.record_bad + errors.first());
    else if (!check.record && check.refusal.empty())
      check = refused(t.record_bad + name);
  }
  db::DBSELECTAREA(1);
  // Area 1 is selected and the scratch file deleted on every path past the write.
  data.delete_entry(name);
  return check;
}

bool append_archived_record(const ArchivedRecord& record) {
  db::DBSELECTAREA(1);
  if (!db::DBAPPEND()) return false;
  // The field at BRISATI's position gets false instead of its archived value; every other field
  // keeps what the archive held.
  const long long mark = db::FIELDPOS("BRISATI");
  bool written = true;
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    const long long position = static_cast<long long>(i) + 1;
    // FIELDPUT is on the left of &&, so every field is still written after one fails; the result
    // is false if any write failed.
    written = db::FIELDPUT(position, position == mark ? rt::Value(false) : record.fields[i]) && written;
  }
  // The lock is released and the table committed only after every field has been written.
  db::DBUNLOCK();
  db::DBCOMMIT();
  return written;
}

}  // namespace delvoka
