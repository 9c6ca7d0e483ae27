// POPUNI and PROMJENI: the client grid and the delete-mark toggle.
#include "app/client_grid.h"
#include "app/client_table.h"
#include "app/delvoka.h"
#include "app/record_lock.h"
#include "engine/db.h"
#include "runtime/error/callstack.h"
#include "ui/ui.h"

namespace delvoka {

void POPUNI() {
  ROUTINE("POPUNI", "delvoka");
  ui::DOMETHOD(main_window, client_grid, "disableupdate");
  ui::DOMETHOD(main_window, client_grid, "deleteallitems");
  db::DBSELECTAREA("1");
  db::DBGOTOP();
  const ClientRowReader reader;
  while (!db::EOF_()) {
    ui::DOMETHOD(main_window, client_grid, "additem", rt::Value(reader.row()));
    db::DBSKIP(1);
  }
  ui::DOMETHOD(main_window, client_grid, "enableupdate");
  ui::DOMETHOD(main_window, client_grid, "refresh");
}

void PROMJENI() {
  ROUTINE("PROMJENI", "delvoka");
  db::DBSELECTAREA("1");
  const long long row = selected_row();
  // With no row selected there is no client to toggle. Locking the record beyond the
  // last one would only keep other programs from appending meanwhile.
  if (row < 1 || row > grid_row_count()) return;
  // The mark is written only under the record's lock; a toggle the operator gave up
  // waiting for changes nothing.
  if (!lock_client_record(row, grid_row(row).name)) return;
  db::assign_alias_field(client_alias, "BRISATI", rt::Value(!client_marked()));
  db::DBUNLOCK();
  ui::SETPROPERTY(main_window, client_grid, "item", rt::Value(selected_row()), rt::Value(client_row()));
  ui::DOMETHOD(main_window, client_grid, "Refresh");
}
}  // namespace delvoka
