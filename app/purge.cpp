#include "app/purge.h"

#include <set>

#include "app/activity_log.h"
#include "app/client_table.h"
#include "app/data_tree.h"
#include "app/delvoka.h"
#include "app/main_window.h"
#include "app/other_programs.h"
#include "app/purge_client.h"
#include "app/texts.h"
#include "engine/db.h"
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

Stop stop_reason() {
  if (activity_lines_lost() != run.lines_lost_before) return Stop::log_lost;
  if (os::HeldInterrupt::interrupted()) return Stop::interrupted;
  return Stop::none;
}

void refuse(const std::string& reason) {
  log_activity(reason);
  ui::MSGSTOP(rt::Value(reason));
}

// The client's closing line, from its row as it stands now.
void close_client(long long n, ClientOutcome outcome) {
  const main_window::GridRow now = main_window::row(n);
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
  for (run.row = 1; run.row <= main_window::row_count(); ++run.row) {
    const long long n = run.row;
    const main_window::GridRow row = main_window::row(n);
    if (row.mark != 1) continue;
    if (const Stop stop = stop_reason(); stop != Stop::none) return stop;
    main_window::show_client_in_purge(row.name);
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
  for (long long n = 1; n <= main_window::row_count(); ++n) {
    if (main_window::row(n).mark == 1 && !(run.packed && run.gone.contains(n))) return true;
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

void purge_marked_clients() {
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
  main_window::disable_purge_button();
  end_run(purge_marked_rows());
  POPUNI();
  run.gone.clear();  // the rows are the packed table's now
  main_window::restore_purge_button();
}

void pack_client_table() {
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
