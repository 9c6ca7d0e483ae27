// BRISI and PAKIRAJ: the purge run and the compaction that ends it.
#include "app/purge.h"

#include "app/client_table.h"
#include "app/delvoka.h"
#include "app/record_lock.h"
#include "app/texts.h"
#include "engine/db.h"
#include "runtime/error/callstack.h"
#include "runtime/values/routines.h"
#include "ui/ui.h"

namespace delvoka {

namespace {

constexpr const char* window = "Win1";
constexpr const char* grid = "klijenti";
constexpr const char* button = "btn1";

bool running = false;

struct RunGuard {
  RunGuard() { running = true; }
  ~RunGuard() { running = false; }
};

// A client row as the run reads it from the grid: mark, name text, number text.
struct Row {
  long long mark = 0;
  std::string name;
  std::string number;
};

Row read_row(long long n) {
  Row row;
  rt::Value item = ui::GETPROPERTY(window, grid, "item", rt::Value(n));
  if (!item.is_array() || item.array().size() != 3) return row;
  const rt::Array& cells = item.array();
  if (cells[0].is_number()) row.mark = cells[0].number().as_int();
  if (cells[1].is_text()) row.name = cells[1].text();
  if (cells[2].is_text()) row.number = cells[2].text();
  return row;
}

long long row_count() {
  rt::Value count = ui::GETPROPERTY(window, grid, "itemcount");
  return count.is_number() ? count.number().as_int() : 0;
}

// Removes the client's folder in all thirteen module data folders, all of them
// whatever failed before; "Ne" at once when the first one fails.
bool remove_client_folders(const rt::Number& client, const std::string& number_text) {
  if (!has_own_folder(client)) {
    log_activity(texts().number_out_of_range + number_text);
    return false;
  }
  bool all_gone = true;
  for (std::size_t i = 0; i < module_folders.size(); ++i) {
    if (DELVOKA(module_folders[i], client)) continue;
    all_gone = false;
    if (i == 0) ui::MSGBOX(rt::Value(texts().no));
  }
  return all_gone;
}

// Sets the deleted flag of record n under its lock, after checking that the record
// still belongs to the client the row names: another program may have changed it
// since the list was built, and a record of another client must never be deleted.
bool delete_client_record(long long n, const Row& row, const rt::Number& client) {
  if (!lock_client_record(n, row.name)) {
    log_activity(texts().gave_up_waiting + row.number);
    return false;
  }
  if (client_number().as_int() != client.as_int()) {
    db::DBUNLOCK();
    log_activity(texts().record_no_longer_client_head + std::to_string(n) +
                 texts().record_no_longer_client_tail + row.number);
    return false;
  }
  db::DBDELETE();
  db::DBUNLOCK();
  db::DBCOMMIT();
  return true;
}

// Purges the client of a marked row; true when its folders and its record are gone.
bool purge_client(long long n, const Row& row) {
  const rt::Number client = rt::VAL(row.number);
  if (!remove_client_folders(client, row.number)) return false;
  return delete_client_record(n, row, client);
}

void log_run_header() {
  log_activity(texts().run_rule);
  log_activity(texts().start);
  log_activity(texts().station + rt::GETENV("COMPUTERNAME"));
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

bool purge_running() { return running; }

void BRISI() {
  ROUTINE("BRISI", "delvoka");
  long long marked = 0;
  long long purged = 0;
  log_run_header();
  if (!ui::MSGYESNO(rt::Value(texts().confirm_purge))) {
    log_activity(texts().declined);
    return;
  }
  RunGuard run;
  ui::SETPROPERTY(window, button, "enabled", rt::Value(false));
  for (const char* module : module_folders) DELVOKA(module, rt::Number::integer(0));

  for (long long n = 1; n <= row_count(); ++n) {
    const Row row = read_row(n);
    if (row.mark != 1) continue;
    ui::SETPROPERTY(window, button, "caption", rt::Value(row.name));
    ui::PROCESSMESSAGES();
    ++marked;
    const bool gone = purge_client(n, row);
    const Row now = read_row(n);
    if (gone) {
      ++purged;
      log_activity(texts().client + now.number + " " + now.name + texts().purged);
    } else {
      log_activity(texts().error_client + now.number + " " + now.name + texts().not_purged);
    }
  }

  log_activity(texts().marked_total + std::to_string(marked) + texts().removed_total +
               std::to_string(purged));
  log_activity(texts().end);
  if (marked == 0) {
    ui::MSGINFO(rt::Value(texts().nothing_marked));
    log_activity(texts().nothing_marked_log);
  } else {
    ui::MSGINFO(rt::Value(texts().finished));
    PAKIRAJ();
  }
  POPUNI();
  ui::SETPROPERTY(window, button, "caption", rt::Value(texts().purge_button));
  ui::SETPROPERTY(window, button, "enabled", rt::Value(true));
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
