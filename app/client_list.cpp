/*
 * Rebuilds the main window's client grid, one row per record of work area 1, from top to end.
 */
#include "app/client_list.h"

#include "app/client_record.h"
#include "app/main_window.h"
#include "engine/db.h"

namespace delvoka {

void fill_client_list() {
  main_window::begin_rows();
  db::DBSELECTAREA("1");
  db::DBGOTOP();
  // Built after area 1 is selected, so it looks its field positions up in the client table.
  const ClientRowReader reader;
  while (!db::EOF_()) {
    main_window::add_row(reader.row());
    db::DBSKIP(1);
  }
  main_window::end_rows();
}

}  // namespace delvoka
