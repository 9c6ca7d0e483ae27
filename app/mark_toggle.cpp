#include "app/mark_toggle.h"

#include "app/client_record.h"
#include "app/client_table.h"
#include "app/main_window.h"
#include "app/record_lock.h"
#include "app/texts.h"
#include "app/tool_run.h"
#include "engine/db.h"
#include "runtime/values/routines.h"
#include "ui/ui.h"

namespace delvoka {

namespace {

// Kept by the run of the tool, for the front end that asks right after the toggle.
void tell(ToggleOutcome outcome) {
  if (ToolRun* run = ToolRun::current()) run->last_toggle = outcome;
}

// Whether the locked record is still the client the row showed: live, with the row's
// number. A purge (this tool's on another machine, or a program of the suite) may have
// deleted or renumbered it while the toggle waited for its lock.
bool still_the_rows_client(const main_window::GridRow& shown) {
  return !db::DELETED() && rt::number_text(client_number()) == shown.number;
}

void show_selected_row() { main_window::show_row(main_window::selected_row(), client_row()); }

}  // namespace

ToggleOutcome last_toggle() {
  const ToolRun* run = ToolRun::current();
  return run != nullptr ? run->last_toggle : ToggleOutcome::none;
}

void toggle_selected_mark() {
  tell(ToggleOutcome::none);
  db::DBSELECTAREA("1");
  const long long row = main_window::selected_row();
  // With no row selected there is no client to toggle. Locking the record beyond the
  // last one would only keep other programs from appending meanwhile.
  if (row < 1 || row > main_window::row_count()) return;
  const main_window::GridRow shown = main_window::row(row);
  // The mark is written only under the record's lock; a toggle the operator gave up
  // waiting for changes nothing.
  const RecordLock lock = lock_client_record(row, shown.name);
  if (lock == RecordLock::given_up) {
    tell(ToggleOutcome::given_up);
    return;
  }
  if (lock == RecordLock::taken_after_wait && !still_the_rows_client(shown)) {
    db::DBUNLOCK();
    tell(ToggleOutcome::client_gone);
    show_selected_row();
    ui::MSGINFO(rt::Value(texts().toggle_client_gone_head + shown.name + texts().toggle_client_gone_tail));
    return;
  }
  db::assign_alias_field(client_alias, "BRISATI", rt::Value(!client_marked()));
  db::DBUNLOCK();
  tell(ToggleOutcome::toggled);
  show_selected_row();
}

}  // namespace delvoka
