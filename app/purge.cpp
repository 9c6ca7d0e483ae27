#include "app/purge.h"

#include <set>

#include "app/activity_log.h"
#include "app/archive_folder.h"
#include "app/client_table.h"
#include "app/data_tree.h"
#include "app/delvoka.h"
#include "app/main_window.h"
#include "app/other_programs.h"
#include "app/purge_client.h"
#include "app/purge_plan.h"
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

// The purge run in progress: its counts, the row it has reached, and what it did to
// the rows. It lives while purge_marked_clients() works, and registers itself for that
// time only, so the window's close guard, the front ends and the fatal error report can
// ask about the run in progress, and nothing of a run outlives it.
class PurgeRun {
 public:
  explicit PurgeRun(const PurgePlan& plan) : plan_(plan), lines_lost_before_(activity_lines_lost()) {
    in_progress = this;
  }
  ~PurgeRun() { in_progress = nullptr; }
  PurgeRun(const PurgeRun&) = delete;
  PurgeRun& operator=(const PurgeRun&) = delete;

  // The run in progress, or nullptr.
  static PurgeRun* current() { return in_progress; }

  // Purges every marked row, in row order, until the rows end or the run must stop;
  // then the run's closing lines, and the pack when it ended whole.
  void work() { end(purge_marked_rows()); }
  // The pack has taken the deleted records out of the table.
  void table_packed() { packed_ = true; }
  // The list has been filled again from the packed table.
  void rows_refilled() { gone_.clear(); }
  // Whether row n stands for a record the run deleted, or found deleted, and the table
  // has since been packed: its mark is no longer a client's.
  bool row_gone(long long n) const { return packed_ && gone_.contains(n); }
  std::vector<ui::ReportVariable> counts() const;

 private:
  static inline PurgeRun* in_progress = nullptr;

  Stop stop_reason() const;
  Stop purge_marked_rows();
  void close_client(long long n, const PurgedClient& outcome);
  void end(Stop stop);

  const PurgePlan& plan_;
  long long marked_ = 0;
  long long purged_ = 0;
  long long row_ = 0;
  const long long lines_lost_before_;
  // Rows whose records the run deleted, or found deleted: they leave the list with the pack.
  std::set<long long> gone_;
  bool packed_ = false;
};

Stop PurgeRun::stop_reason() const {
  if (activity_lines_lost() != lines_lost_before_) return Stop::log_lost;
  if (os::HeldInterrupt::interrupted()) return Stop::interrupted;
  return Stop::none;
}

void refuse(const std::string& reason) {
  log_activity(reason);
  ui::MSGSTOP(rt::Value(reason));
}

// The client's closing line, from its row as it stands now.
void PurgeRun::close_client(long long n, const PurgedClient& outcome) {
  const main_window::GridRow now = main_window::row(n);
  const std::string client = now.number + " " + now.name;
  switch (outcome.outcome) {
    case ClientOutcome::purged:
      ++purged_;
      gone_.insert(n);
      log_activity(
          texts().client + client +
          (outcome.archive.empty() ? texts().purged : texts().purged_into_archive + outcome.archive));
      break;
    case ClientOutcome::awaits_pack:
      gone_.insert(n);
      log_activity(texts().client + client + texts().awaits_pack);
      break;
    case ClientOutcome::kept:
      log_activity(texts().error_client + client + texts().not_purged);
      break;
  }
}

Stop PurgeRun::purge_marked_rows() {
  if (const Stop stop = stop_reason(); stop != Stop::none) return stop;
  clear_folders_of_number_0();
  for (row_ = 1; row_ <= main_window::row_count(); ++row_) {
    const long long n = row_;
    const main_window::GridRow row = main_window::row(n);
    if (row.mark != 1) continue;
    if (const Stop stop = stop_reason(); stop != Stop::none) return stop;
    main_window::show_client_in_purge(row.name);
    ui::PROCESSMESSAGES();
    ++marked_;
    close_client(n, purge_client(n, row, plan_.for_row(n), plan_.archive_folder));
  }
  return stop_reason();
}

// The run's closing lines, however it ended, then the pack when it ended whole. A run
// that stopped leaves its deleted records marked for the next run to pack.
void PurgeRun::end(Stop stop) {
  if (stop == Stop::interrupted) log_activity(texts().run_interrupted);
  log_activity(texts().marked_total + std::to_string(marked_) + texts().removed_total +
               std::to_string(purged_));
  log_activity(texts().end);
  // The closing lines count too: a run whose end is not in the log does not pack.
  if (stop == Stop::none && activity_lines_lost() != lines_lost_before_) stop = Stop::log_lost;
  if (stop == Stop::log_lost) {
    ui::MSGSTOP(rt::Value(texts().log_lost));
    return;
  }
  if (stop == Stop::interrupted) return;  // the front end that holds Ctrl+C says so itself
  if (marked_ == 0) {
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

std::vector<ui::ReportVariable> PurgeRun::counts() const {
  std::vector<ui::ReportVariable> variables;
  for (const auto& [name, value] : {std::pair{"OZNACENO", marked_}, {"BRISANO", purged_}, {"RED", row_}})
    variables.push_back({name, rt::Value(value), false});
  return variables;
}

}  // namespace

std::string purge_question(const PurgePlan& plan) {
  const std::string blank_line = rt::ZQ_EOL() + rt::ZQ_EOL();
  return texts().confirm_purge_head + blank_line + plan_summary(plan) + blank_line +
         texts().confirm_purge_question;
}

bool purge_running() { return PurgeRun::current() != nullptr; }

bool marked_clients_left() {
  const PurgeRun* run = PurgeRun::current();
  for (long long n = 1; n <= main_window::row_count(); ++n) {
    if (main_window::row(n).mark == 1 && !(run != nullptr && run->row_gone(n))) return true;
  }
  return false;
}

std::vector<ui::ReportVariable> report_variables() {
  std::vector<ui::ReportVariable> variables{{"KLIJENTI", rt::Value(client_table_beside_program()), true}};
  if (const PurgeRun* run = PurgeRun::current()) {
    const std::vector<ui::ReportVariable> counts = run->counts();
    variables.insert(variables.end(), counts.begin(), counts.end());
  }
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
  // The archive folder must take a file before the operator is asked: a run that could
  // not archive its first client does not start.
  const ArchivePreparation archive = prepare_archive_folder(true);
  if (!archive.refusal.empty()) {
    refuse(archive.refusal);
    return;
  }
  PurgePlan plan = make_purge_plan();
  plan.archive_folder = archive.folder;
  // Enter answers No: a purge is the one step that cannot be taken back.
  if (!ui::MSGYESNO(rt::Value(purge_question(plan)), {.default_no = true})) {
    log_activity(texts().declined);
    return;
  }
  PurgeRun run(plan);
  RemovalRun removals;  // the data and module folders are found once for the whole run
  // The question may have waited for minutes, while another tree was put in place.
  if (const std::string refusal = removals.tree().refusal(); !refusal.empty()) {
    refuse(refusal);
    return;
  }
  main_window::disable_purge_button();
  run.work();
  POPUNI();
  run.rows_refilled();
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
  if (PurgeRun* run = PurgeRun::current()) run->table_packed();
  db::DBCLOSEALL();
  reopen_shared();
}

}  // namespace delvoka
