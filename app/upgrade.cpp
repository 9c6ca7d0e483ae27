// UPGRADEKLIJENT: brings a client table of an older layout to the nine-field layout,
// keeping a backup copy and writing one line per attempt to the upgrade log.
#include "app/client_table.h"
#include "app/delvoka.h"
#include "app/other_programs.h"
#include "app/texts.h"
#include "engine/db.h"
#include "runtime/error/callstack.h"
#include "runtime/os/os.h"
#include "runtime/values/routines.h"
#include "ui/ui.h"

namespace delvoka {

namespace {

constexpr long long copy_operation = 2;
constexpr long long no_questions = 528;  // overwrite and create folders without asking

void log_upgrade(const std::string& text) { LOGFILE(texts().upgrade_log, {text}); }

int shell_copy(const std::string& source, const std::string& target) {
  return ui::SHELLFILES(0, rt::Value(source), rt::Value(target), rt::Value(copy_operation),
                        rt::Value(no_questions));
}

// Fills the rebuild table (work area 2) from the client table. True only when the
// append ran to its end and the rebuild table holds every record of the client table:
// anything less must never replace the client table.
bool fill_rebuild_table() {
  db::DBSELECTAREA(2);
  db::DBUSEAREA(false, {}, "data\\klijenti1");
  const bool ran_to_end = db::DBAPP(client_table_for_work, rt::Value(rt::Array{}));
  db::DBSELECTAREA(2);
  const long long rebuilt = db::RECCOUNT();
  db::DBSELECTAREA(1);
  const long long expected = db::RECCOUNT();
  return ran_to_end && rebuilt == expected;
}

}  // namespace

bool UPGRADEKLIJENT(const std::string& full_path) {
  ROUTINE("UPGRADEKLIJENT", "delvoka");
  const std::string data = program_folder() + "\\data\\";
  db::DBSELECTAREA(1);
  const bool held = held_by_server_client(full_path, true);
  if (!held) db::DBUSEAREA(false, {}, full_path, std::nullopt, true, false);
  if (held || db::NETERR()) {
    ui::MSGINFO(rt::Value(texts().cannot_open_table));
    return false;
  }
  if (db::FCOUNT() == current_field_count) {
    db::DBCLOSEAREA();
    return true;
  }
  if (shell_copy(data + "klijenti.dbf", data + "klijenti.bck") != 0) {
    log_upgrade(texts().backup_failed);
    ui::MSGSTOP(rt::Value(texts().backup_failed));
    return false;
  }
  db::DBCREATE("DATA\\klijenti1", current_layout());
  const bool complete = fill_rebuild_table();
  db::DBCLOSEALL();
  if (!complete) {
    log_upgrade(texts().append_incomplete);
    ui::MSGSTOP(rt::Value(texts().append_incomplete));
    return false;
  }
  if (shell_copy(data + "klijenti1.dbf", data + "klijenti.dbf") != 0) {
    log_upgrade(texts().copy_back_failed);
    ui::MSGINFO(rt::Value(texts().copy_back_failed + rt::ZQ_EOL() + texts().copy_by_hand));
    return false;
  }
  log_upgrade(texts().new_version_installed + os::display_name(full_path));
  return true;
}

}  // namespace delvoka
