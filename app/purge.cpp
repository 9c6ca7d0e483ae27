// BRISI and PAKIRAJ: the purge run and the compaction that ends it.
#include "app/purge.h"

#include <set>

#include "app/client_table.h"
#include "app/data_tree.h"
#include "app/delvoka.h"
#include "app/main_window.h"
#include "app/other_programs.h"
#include "app/record_lock.h"
#include "app/texts.h"
#include "engine/db.h"
#include "runtime/error/callstack.h"
#include "runtime/os/terminal.h"
#include "runtime/values/routines.h"
#include "ui/ui.h"

namespace delvoka {

namespace {

// Why a run ends before its next client.
enum class Stop {
  none,
  interrupted,  // Ctrl+C, held by the console front end
  log_lost,     // a line of the activity log could not be written: the trail has a gap
};

// The run in progress, if any.
struct RunState {
  bool running = false;
  long long marked = 0;
  long long purged = 0;
  long long row = 0;
  long long lines_lost_before = 0;
  // Rows whose records the run deleted, or found deleted: they leave the list with the pack.
  std::set<long long> gone;
  bool packed = false;
};
RunState run;

struct RunGuard {
  RunGuard() {
    run = RunState{};
    run.running = true;
    run.lines_lost_before = activity_lines_lost();
  }
  ~RunGuard() { run.running = false; }
};

enum class ClientOutcome { purged, kept, awaits_pack };

Stop stop_reason() {
  if (activity_lines_lost() != run.lines_lost_before) return Stop::log_lost;
  if (os::HeldInterrupt::interrupted()) return Stop::interrupted;
  return Stop::none;
}

void refuse(const std::string& reason) {
  log_activity(reason);
  ui::MSGSTOP(rt::Value(reason));
}

std::string record_head(long long n) { return texts().record_no_longer_client_head + std::to_string(n); }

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

// KL_000 belongs to no client: every run clears it, unless a live record carries number
// 0, whose folders these then are.
void clear_folders_of_number_0() {
  if (const long long owner = live_record_numbered(0, 0); owner != 0) {
    log_activity(texts().zero_folders_kept + std::to_string(owner));
    return;
  }
  log_activity(texts().zero_folders_cleared);
  for (const char* module : module_folders) DELVOKA(module, rt::Number::integer(0));
}

// Whether the current record of work area 1 still is the marked client the row shows.
// Another program may have changed it since the list was built: its number field must
// hold the row's whole number as the suite writes numbers (a field another program
// filled with " 1e2" or "9.99" names no client's folder) and its delete mark must still
// be set. Logs why when it is not.
bool record_is_marked_client(long long n, const GridRow& row, const rt::Number& client) {
  const ClientNumberReader number;
  const std::optional<long long> known = number.known();
  if (!known) {
    log_activity(record_head(n) + texts().number_unknown_head + number.stored() +
                 texts().number_unknown_tail);
    return false;
  }
  if (!client.is_integer() || *known != client.as_int()) {
    log_activity(record_head(n) + texts().record_no_longer_client_tail + row.number);
    return false;
  }
  if (!client_marked()) {
    log_activity(record_head(n) + texts().record_no_longer_marked);
    return false;
  }
  return true;
}

// A client folder belongs to every live record that carries its number: while another
// one does, nothing of it may go.
bool number_shared(long long n, long long number) {
  const long long other = live_record_numbered(number, n);
  if (other == 0) return false;
  log_activity(record_head(n) + texts().number_shared_head + std::to_string(other) +
               texts().number_shared_tail);
  return true;
}

// Removes the folders and then the record of the client whose record lock is held,
// once the locked record proves to be the live, marked client the row shows and the
// only live owner of its number: nothing goes for a row that no longer stands for that
// client, and a record of another client is never deleted.
ClientOutcome purge_locked_client(long long n, const GridRow& row, const rt::Number& client) {
  // A deleted record's folders went when it was purged; a live client that has taken
  // its number since owns the folders of that name now.
  if (db::DELETED()) return ClientOutcome::awaits_pack;
  if (!record_is_marked_client(n, row, client)) return ClientOutcome::kept;
  if (number_shared(n, client.as_int())) return ClientOutcome::kept;
  // Where a name could reach either of two folders, or a folder holds another file
  // system's, nothing of the client is removed.
  if (!client_folders_unambiguous(client) || !client_folders_hold_no_mount_point(client))
    return ClientOutcome::kept;
  // The trail comes before the first folder goes: a run cut short in the middle of this
  // client leaves the line that names it, and the next start reports the client.
  if (!log_activity(texts().removal_starts + row.number + " " + row.name)) return ClientOutcome::kept;
  if (!remove_client_folders(client)) return ClientOutcome::kept;
  db::DBDELETE();
  return ClientOutcome::purged;
}

// Purges the client of a marked row. The record's lock comes first and is held while
// the folders go, so a client whose lock cannot be had loses nothing, and no other
// program changes the record between the check and the deletion. Nothing in between
// lets a toggle through (its unlock would release this lock): the "Ne" box, like every
// box, keeps the window's input away.
ClientOutcome purge_client(long long n, const GridRow& row) {
  const rt::Number client = rt::VAL(row.number);
  if (!has_own_folder(client)) {
    log_activity(texts().number_out_of_range + row.number);
    return ClientOutcome::kept;
  }
  if (lock_client_record(n, row.name) == RecordLock::given_up) {
    log_activity(texts().gave_up_waiting + row.number);
    return ClientOutcome::kept;
  }
  const ClientOutcome outcome = purge_locked_client(n, row, client);
  db::DBUNLOCK();
  if (outcome == ClientOutcome::purged) db::DBCOMMIT();
  return outcome;
}

// The client's closing line, from its row as it stands now.
void close_client(long long n, ClientOutcome outcome) {
  const GridRow now = grid_row(n);
  const std::string client = now.number + " " + now.name;
  switch (outcome) {
    case ClientOutcome::purged:
      ++run.purged;
      run.gone.insert(n);
      log_activity(texts().client + client + texts().purged);
      break;
    case ClientOutcome::awaits_pack:
      run.gone.insert(n);
      log_activity(texts().client + client + texts().awaits_pack);
      break;
    case ClientOutcome::kept:
      log_activity(texts().error_client + client + texts().not_purged);
      break;
  }
}

// Purges every marked row, in row order, until the rows end or the run must stop.
Stop purge_marked_rows() {
  if (const Stop stop = stop_reason(); stop != Stop::none) return stop;
  clear_folders_of_number_0();
  for (run.row = 1; run.row <= grid_row_count(); ++run.row) {
    const long long n = run.row;
    const GridRow row = grid_row(n);
    if (row.mark != 1) continue;
    if (const Stop stop = stop_reason(); stop != Stop::none) return stop;
    ui::SETPROPERTY(main_window, purge_button, "caption", rt::Value(row.name));
    ui::PROCESSMESSAGES();
    ++run.marked;
    close_client(n, purge_client(n, row));
  }
  return stop_reason();
}

// The run's closing lines, however it ended, then the pack when it ended whole. A run
// that stopped leaves its deleted records marked for the next run to pack.
void end_run(Stop stop) {
  if (stop == Stop::interrupted) log_activity(texts().run_interrupted);
  log_activity(texts().marked_total + std::to_string(run.marked) + texts().removed_total +
               std::to_string(run.purged));
  log_activity(texts().end);
  // The closing lines count too: a run whose end is not in the log does not pack.
  if (stop == Stop::none && activity_lines_lost() != run.lines_lost_before) stop = Stop::log_lost;
  if (stop == Stop::log_lost) {
    ui::MSGSTOP(rt::Value(texts().log_lost));
    return;
  }
  if (stop == Stop::interrupted) return;  // the front end that holds Ctrl+C says so itself
  if (run.marked == 0) {
    ui::MSGINFO(rt::Value(texts().nothing_marked));
    log_activity(texts().nothing_marked_log);
  } else {
    ui::MSGINFO(rt::Value(texts().finished));
    PAKIRAJ();
  }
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

bool marked_clients_left() {
  for (long long n = 1; n <= grid_row_count(); ++n) {
    if (grid_row(n).mark == 1 && !(run.packed && run.gone.contains(n))) return true;
  }
  return false;
}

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
    refuse(refusal);
    return;
  }
  if (!ui::MSGYESNO(rt::Value(texts().confirm_purge))) {
    log_activity(texts().declined);
    return;
  }
  RunGuard guard;
  RemovalRun removals;  // the data and module folders are found once for the whole run
  // The question may have waited for minutes, while another tree was put in place.
  if (const std::string refusal = removals.tree().refusal(); !refusal.empty()) {
    refuse(refusal);
    return;
  }
  ui::SETPROPERTY(main_window, purge_button, "enabled", rt::Value(false));
  end_run(purge_marked_rows());
  POPUNI();
  run.gone.clear();  // the rows are the packed table's now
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
  run.packed = true;
  db::DBCLOSEALL();
  reopen_shared();
}

}  // namespace delvoka
