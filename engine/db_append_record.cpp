// DBAPPEND: one blank record at the end of the current area's table.
#include "engine/db.h"
#include "engine/errors.h"
#include "engine/workareas.h"

namespace db {

bool DBAPPEND(bool release_others) {
  engine::WorkArea* area = engine::WorkAreas::of_thread().current_area();
  if (area == nullptr) {
    engine::raise_not_in_use("DBAPPEND");
    return false;
  }
  return area->table->append(release_others);
}

}  // namespace db
