#include "app/startup.h"

#include "app/activity_log.h"
#include "app/client_table.h"
#include "app/delvoka.h"
#include "app/main_window.h"
#include "app/purge.h"
#include "app/texts.h"
#include "app/tool_run.h"
#include "app/unfinished_removals.h"
#include "engine/db.h"
#include "runtime/files/fileio.h"
#include "runtime/os/os.h"
#include "runtime/values/routines.h"
#include "runtime/values/settings.h"
#include "ui/ui.h"

namespace delvoka {

namespace {

// The table beside the program is the one checked and upgraded, while the one under
// the current directory is the one opened for work, the upgrade builds its rebuild
// table under the current directory and copies the one beside the program back, and
// the folders purged lie beside the program. Unless both spellings reach the same data
// folder, a purge would remove one tree's folders for another table's clients, and an
// upgrade could copy a stale table over the live one. A table linked into two folders
// does not make them one.
bool one_data_tree() {
  auto beside_program = os::platform().file_id(program_folder() + "\\data");
  auto under_current = os::platform().file_id("data");
  return beside_program.ok() && under_current.ok() && beside_program.value() == under_current.value();
}

// A pack that ended in the middle (the tool was killed while it packed) has left the
// table holding the clients it moved twice, with its progress marker beside it; the
// exclusive open finishes it. The tool never works on such a table: while another
// program keeps it open, the operator is told and the tool ends. The log says a pack
// was finished only when one was: a marker cut short as it was made (no record had
// moved yet) is only removed, and the table keeps its deleted records for the next run.
bool finish_interrupted_pack() {
  if (!db::pack_interrupted(client_table_for_work)) return true;
  if (!open_client_table(false)) {
    ui::MSGSTOP(rt::Value(texts().interrupted_pack_blocked));
    return false;
  }
  const bool finished = db::pack_finished_at_open();
  db::DBCLOSEALL();
  if (finished) log_activity(texts().interrupted_pack_finished);
  return true;
}

}  // namespace

void run_tool() {
  ToolRun run;  // its routines change it through ToolRun::current()
  const std::string full_path = client_table_beside_program();
  rt::SET(rt::set_id::deleted, rt::Value("Off"));
  rt::SET(rt::set_id::date_format, rt::Value(rt::SETCENTURY() ? "dd.mm.yyyy" : "dd.mm.yy"));
  ui::SETMULTIPLE(false);
  if (!rt::FILE(full_path)) {
    ui::MSGINFO(rt::Value(texts().cannot_find_file + os::display_name(full_path)));
    return;
  }
  if (!one_data_tree()) {
    ui::MSGSTOP(rt::Value(texts().other_tree + os::display_name(full_path)));
    return;
  }
  if (!finish_interrupted_pack()) return;
  if (!UPGRADEKLIJENT(full_path)) return;
  if (!open_client_table(true)) {
    ui::MSGINFO(rt::Value(texts().cannot_open_table));
    return;
  }
  report_unfinished_removals();
  ui::set_report_variables(report_variables);
  main_window::define();
  main_window::show();
}

}  // namespace delvoka
