/*
 * Each routine pushes its named frame onto the call stack with ROUTINE, then hands the work to the
 * plainly named function and passes its result back unchanged.
 */
#include "app/delvoka.h"

#include "app/activity_log.h"
#include "app/client_list.h"
#include "app/folder_removal.h"
#include "app/mark_toggle.h"
#include "app/purge.h"
#include "app/startup.h"
#include "app/upgrade.h"
#include "runtime/error/callstack.h"

namespace delvoka {

void MAIN() {
  ROUTINE("MAIN", "delvoka");
  run_tool();
}

void POPUNI() {
  ROUTINE("POPUNI", "delvoka");
  fill_client_list();
}

void PROMJENI() {
  ROUTINE("PROMJENI", "delvoka");
  toggle_selected_mark();
}

void BRISI() {
  ROUTINE("BRISI", "delvoka");
  purge_marked_clients();
}

void PAKIRAJ() {
  ROUTINE("PAKIRAJ", "delvoka");
  pack_client_table();
}

bool UPGRADEKLIJENT(const std::string& full_path) {
  ROUTINE("UPGRADEKLIJENT", "delvoka");
  return upgrade_client_table(full_path);
}

bool DELVOKA(const std::string& module, const rt::Number& client, const ArchivedFiles* archived) {
  ROUTINE("DELVOKA", "delvoka");
  return remove_client_folder(module, client, archived);
}

bool DELETEDIR(const std::string& folder) {
  ROUTINE("DELETEDIR", "delvoka");
  return remove_folder_tree(folder);
}

bool LOGFILE(const std::string& file_name, const std::vector<std::string>& items) {
  ROUTINE("LOGFILE", "delvoka");
  return append_log_line(file_name, items);
}

}  // namespace delvoka
