// BRISI and PAKIRAJ: the purge run and the compaction that ends it.
#include "app/purge.h"

#include "app/client_grid.h"
#include "app/client_table.h"
#include "app/data_tree.h"
#include "app/delvoka.h"
#include "app/other_programs.h"
#include "app/record_lock.h"
#include "app/texts.h"
#include "engine/db.h"
#include "runtime/error/callstack.h"
#include "runtime/values/routines.h"
#include "ui/ui.h"

namespace delvoka {

namespace {

// The run in progress, if any.
struct RunState {
  bool running = false;
  long long marked = 0;
  long long purged = 0;
  long long row = 0;
};
RunState run;

struct RunGuard {
  RunGuard() { run = RunState{true}; }
  ~RunGuard() { run.running = false; }
};

// Removes the client's folder in all thirteen module data folders, all of them
// whatever failed before; "Ne" at once when the first one fails.
bool remove_client_folders(const rt::Number& client) {
  bool all_gone = true;
  for (std::size_t i = 0; i < module_folders.size(); ++i) {
    if (DELVOKA(module_folders[i], client)) continue;
    all_gone = false;
    if (i == 0) ui::MSGBOX(rt::Value(texts().no));
  }
  return all_gone;
}

// Whether the current record of work area 1 still is the marked client the row shows.
// Another program may have changed it since the list was built; its client number
// must be the row's whole number exactly (a number with decimals shows rounded in the
// row and names no folder) and its delete mark still set. Logs why when it is not.
bool record_is_marked_client(long long n, const GridRow& row, const rt::Number& client) {
  const rt::Number now = client_number();
  if (!now.is_integer() || !client.is_integer() || now.as_int() != client.as_int()) {
    log_activity(texts().record_no_longer_client_head + std::to_string(n) +
                 texts().record_no_longer_client_tail + row.number);
    return false;
  }
  if (!client_marked()) {
    log_activity(texts().record_no_longer_client_head + std::to_string(n) + texts().record_no_longer_marked);
    return false;
  }
  return true;
}

// Removes the folders and then the record of the client whose record lock is held,
// once the locked record proves to be the marked client the row shows: nothing goes
// for a row that no longer stands for that client, and a record of another client is
// never deleted.
bool purge_locked_client(long long n, const GridRow& row, const rt::Number& client) {
  if (!record_is_marked_client(n, row, client)) return false;
  // Where a name could reach either of two folders, or a folder holds another file
  // system's, nothing of the client is removed.
  if (!client_folders_unambiguous(client) || !client_folders_hold_no_mount_point(client)) return false;
  if (!remove_client_folders(client)) return false;
  db::DBDELETE();
  return true;
}

// Purges the client of a marked row; true when its folders and its record are gone.
// The record's lock comes first and is held while the folders go, so a client whose
// lock cannot be had loses nothing, and no other program changes the record between
// the check and the deletion. Nothing in between lets a toggle through (its unlock
// would release this lock): the "Ne" box, like every box, keeps the window's input away.
bool purge_client(long long n, const GridRow& row) {
  const rt::Number client = rt::VAL(row.number);
  if (!has_own_folder(client)) {
    log_activity(texts().number_out_of_range + row.number);
    return false;
  }
  if (!lock_client_record(n, row.name)) {
    log_activity(texts().gave_up_waiting + row.number);
    return false;
  }
  const bool gone = purge_locked_client(n, row, client);
  db::DBUNLOCK();
  if (gone) db::DBCOMMIT();
  return gone;
}

// The run's opening lines, which also prove that the activity log takes lines: a run
// that could not say what it removed does not start.
bool log_run_header() {
  return log_activity(texts().run_rule) && log_activity(texts().start) &&
         log_activity(texts().station + rt::GETENV("COMPUTERNAME")) &&
         log_activity(texts().user + rt::GETENV("USERNAME"));
}

// Opens the client table shared again after the pack. The tool never goes on with an
// empty work area: while another program keeps the table from opening, the operator
// may try again or end the tool (every change is already in the file).
void reopen_shared() {
  while (!open_client_table(true)) {
    const std::string question =
        texts().cannot_reopen_table + rt::ZQ_EOL() + rt::ZQ_EOL() + texts().try_again;
    if (!ui::MSGYESNO(rt::Value(question))) ui::EXITPROCESS();
  }
}

}  // namespace

bool purge_running() { return run.running; }

std::vector<ui::ReportVariable> report_variables() {
  std::vector<ui::ReportVariable> variables{{"KLIJENTI", rt::Value(client_table_beside_program()), true}};
  if (!run.running) return variables;
  for (const auto& [name, value] :
       {std::pair{"OZNACENO", run.marked}, {"BRISANO", run.purged}, {"RED", run.row}})
    variables.push_back({name, rt::Value(value), false});
  return variables;
}

void BRISI() {
  ROUTINE("BRISI", "delvoka");
  if (!log_run_header()) {
    ui::MSGSTOP(rt::Value(texts().log_unwritable));
    return;
  }
  // Where the tool cannot see every program that may have a client's files open, it
  // could delete them from under that program: no run starts there.
  if (const std::string refusal = purge_refusal(); !refusal.empty()) {
    log_activity(refusal);
    ui::MSGSTOP(rt::Value(refusal));
    return;
  }
  if (!ui::MSGYESNO(rt::Value(texts().confirm_purge))) {
    log_activity(texts().declined);
    return;
  }
  RunGuard guard;
  RemovalRun removals;  // the data and module folders are found once for the whole run
  ui::SETPROPERTY(main_window, purge_button, "enabled", rt::Value(false));
  for (const char* module : module_folders) DELVOKA(module, rt::Number::integer(0));

  for (run.row = 1; run.row <= grid_row_count(); ++run.row) {
    const long long n = run.row;
    const GridRow row = grid_row(n);
    if (row.mark != 1) continue;
    ui::SETPROPERTY(main_window, purge_button, "caption", rt::Value(row.name));
    ui::PROCESSMESSAGES();
    ++run.marked;
    const bool gone = purge_client(n, row);
    const GridRow now = grid_row(n);
    if (gone) {
      ++run.purged;
      log_activity(texts().client + now.number + " " + now.name + texts().purged);
    } else {
      log_activity(texts().error_client + now.number + " " + now.name + texts().not_purged);
    }
  }

  log_activity(texts().marked_total + std::to_string(run.marked) + texts().removed_total +
               std::to_string(run.purged));
  log_activity(texts().end);
  if (run.marked == 0) {
    ui::MSGINFO(rt::Value(texts().nothing_marked));
    log_activity(texts().nothing_marked_log);
  } else {
    ui::MSGINFO(rt::Value(texts().finished));
    PAKIRAJ();
  }
  POPUNI();
  ui::SETPROPERTY(main_window, purge_button, "caption", rt::Value(texts().purge_button));
  ui::SETPROPERTY(main_window, purge_button, "enabled", rt::Value(true));
}

void PAKIRAJ() {
  ROUTINE("PAKIRAJ", "delvoka");
  db::DBCLOSEALL();
  if (!open_client_table(false)) {
    ui::MSGINFO(rt::Value(texts().cannot_open_for_pack));
    reopen_shared();
    return;
  }
  db::DBPACK();
  db::DBCLOSEALL();
  reopen_shared();
}

}  // namespace delvoka
