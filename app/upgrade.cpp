// Other programs may append to the table, or change it, while the upgrade works: the
// rebuild table is filled from the backup copy, and it replaces the client table only
// while the client table still holds exactly the backup's bytes, which the copy checks
// while it keeps every other open of the table out. Whatever another program wrote
// after the backup was taken stops the upgrade instead of being lost.
#include "app/upgrade.h"

#include "app/client_table.h"
#include "app/delvoka.h"
#include "app/other_programs.h"
#include "app/texts.h"
#include "engine/db.h"
#include "runtime/os/os.h"
#include "runtime/values/routines.h"
#include "ui/ui.h"

namespace delvoka {

namespace {

constexpr long long copy_operation = 2;
constexpr long long no_questions = 528;  // overwrite and create folders without asking

enum class Layout {
  current,  // nine fields, or the nine fields and more: used as it is
  older,    // the nine fields without the delete mark: converted
  unknown,  // anything else: reported, never rewritten
};

void log_upgrade(const std::string& text) { LOGFILE(texts().upgrade_log, {text}); }

int shell_copy(const std::string& source, const std::string& target) {
  return ui::SHELLFILES(0, rt::Value(source), rt::Value(target), rt::Value(copy_operation),
                        rt::Value(no_questions));
}

struct FieldOfLayout {
  std::string name;
  char type;
  int length;
  int decimals;
};

std::vector<FieldOfLayout> fields_of_current_layout() {
  std::vector<FieldOfLayout> fields;
  const rt::Value layout = current_layout();
  for (const rt::Value& row : layout.array()) {
    const rt::Array& field = row.array();
    fields.push_back({field[0].text(), field[1].text()[0], static_cast<int>(field[2].number().as_int()),
                      static_cast<int>(field[3].number().as_int())});
  }
  return fields;
}

// The layout of the table in the current work area. Nine fields count as current
// whatever their names, as they always have. A newer table holds the nine fields and
// more: converting it would drop its other fields. The one older layout known is the
// current one without BRISATI, field for field.
Layout layout_of_open_table() {
  const std::vector<FieldOfLayout> current = fields_of_current_layout();
  const std::vector<db::FieldInfo> fields = db::DBSTRUCT();
  if (fields.size() == current.size()) return Layout::current;
  if (fields.size() > current.size()) {
    for (const FieldOfLayout& field : current)
      if (db::FIELDPOS(field.name) == 0) return Layout::unknown;
    return Layout::current;
  }
  if (fields.size() != current.size() - 1) return Layout::unknown;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldOfLayout& want = current[i];
    const db::FieldInfo& have = fields[i];
    if (have.name != want.name || have.type != want.type || have.length != want.length ||
        have.decimals != want.decimals)
      return Layout::unknown;
  }
  return Layout::older;
}

long long records_in(const std::string& table) {
  db::DBSELECTAREA(3);
  if (!db::DBUSEAREA(false, {}, table, std::string("KOPIJA"), true, true)) return -1;
  const long long records = db::RECCOUNT();
  db::DBCLOSEAREA();
  return records;
}

// Fills the rebuild table (work area 2) from the backup copy. True only when the append
// ran to its end and the rebuild table holds every record of the backup: anything less
// must never replace the client table.
bool fill_rebuild_table(const std::string& backup) {
  db::DBSELECTAREA(2);
  db::DBUSEAREA(false, {}, "data\\klijenti1");
  const bool ran_to_end = db::DBAPP(backup, rt::Value(rt::Array{}));
  db::DBSELECTAREA(2);
  const long long rebuilt = db::RECCOUNT();
  return ran_to_end && rebuilt == records_in(backup);
}

bool stop(const std::string& text) {
  log_upgrade(text);
  ui::MSGSTOP(rt::Value(text));
  return false;
}

// Copies the rebuild table over the client table unless the client table changed since
// its backup was taken.
bool replace_client_table(const std::string& data, const std::string& full_path) {
  const os::WinCode copied = os::platform().copy_file_if_unchanged(
      data + "klijenti1.dbf", data + "klijenti.dbf", data + "klijenti.bck");
  if (copied == os::code::file_invalid) return stop(texts().table_changed_during_upgrade);
  if (copied != os::code::ok) {
    log_upgrade(texts().copy_back_failed);
    ui::MSGINFO(rt::Value(texts().copy_back_failed + rt::ZQ_EOL() + texts().copy_by_hand));
    return false;
  }
  log_upgrade(texts().new_version_installed + os::display_name(full_path));
  return true;
}

}  // namespace

bool upgrade_client_table(const std::string& full_path) {
  const std::string data = program_folder() + "\\data\\";
  db::DBSELECTAREA(1);
  const bool held = held_by_server_client(full_path, true);
  if (!held) db::DBUSEAREA(false, {}, full_path, std::nullopt, true, false);
  if (held || db::NETERR()) {
    ui::MSGINFO(rt::Value(texts().cannot_open_table));
    return false;
  }
  const Layout layout = layout_of_open_table();
  if (layout != Layout::older) {
    db::DBCLOSEAREA();
    return layout == Layout::current || stop(texts().unknown_layout);
  }
  // Replacing the client table is refused wherever an exclusive open would be.
  if (held_by_server_client(full_path, false)) {
    db::DBCLOSEAREA();
    ui::MSGINFO(rt::Value(texts().cannot_open_table));
    return false;
  }
  if (shell_copy(data + "klijenti.dbf", data + "klijenti.bck") != 0) return stop(texts().backup_failed);
  db::DBCREATE("DATA\\klijenti1", current_layout());
  const bool complete = fill_rebuild_table(data + "klijenti.bck");
  db::DBCLOSEALL();
  if (!complete) return stop(texts().append_incomplete);
  return replace_client_table(data, full_path);
}

}  // namespace delvoka
