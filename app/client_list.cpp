// POPUNI and PROMJENI: the client grid and the delete-mark toggle.
#include "app/client_table.h"
#include "app/delvoka.h"
#include "app/record_lock.h"
#include "engine/db.h"
#include "runtime/error/callstack.h"
#include "ui/ui.h"

namespace delvoka {

namespace {

constexpr const char* window = "Win1";
constexpr const char* grid = "klijenti";

long long selected_row() {
  rt::Value value = ui::GETPROPERTY(window, grid, "value");
  return value.is_number() ? value.number().as_int() : 0;
}

std::string row_name(long long row) {
  rt::Value item = ui::GETPROPERTY(window, grid, "item", rt::Value(row));
  if (!item.is_array() || item.array().size() < 2 || !item.array()[1].is_text()) return std::string();
  return item.array()[1].text();
}

}  // namespace

void POPUNI() {
  ROUTINE("POPUNI", "delvoka");
  ui::DOMETHOD(window, grid, "disableupdate");
  ui::DOMETHOD(window, grid, "deleteallitems");
  db::DBSELECTAREA("1");
  db::DBGOTOP();
  while (!db::EOF_()) {
    ui::DOMETHOD(window, grid, "additem", rt::Value(client_row()));
    db::DBSKIP(1);
  }
  ui::DOMETHOD(window, grid, "enableupdate");
  ui::DOMETHOD(window, grid, "refresh");
}

void PROMJENI() {
  ROUTINE("PROMJENI", "delvoka");
  db::DBSELECTAREA("1");
  const long long row = selected_row();
  // The mark is written only under the record's lock; a toggle the operator gave up
  // waiting for changes nothing.
  if (!lock_client_record(row, row_name(row))) return;
  const rt::Array before = client_row();
  const bool marked = before[0].number().as_int() == 1;
  db::assign_alias_field(client_alias, "BRISATI", rt::Value(!marked));
  db::DBUNLOCK();
  ui::SETPROPERTY(window, grid, "item", rt::Value(selected_row()), rt::Value(client_row()));
  ui::DOMETHOD(window, grid, "Refresh");
}

}  // namespace delvoka
