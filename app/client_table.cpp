#include "app/client_table.h"

#include "app/other_programs.h"
#include "app/tool_run.h"
#include "engine/db.h"
#include "runtime/values/routines.h"

namespace delvoka {

namespace {

std::string client_table_file() { return std::string(client_table_for_work) + ".dbf"; }

// The folder that held the table work area 1 opened, as it was at the open. The folder
// is taken by its path around a look at the table's path, and counts only when that
// path led to the very file the open holds and the folder stayed the same meanwhile: a
// tree renamed away during the open leaves no identity, and the purge then refuses.
std::optional<os::FileId> identify_table_folder() {
  auto& system = os::platform();
  const auto folder = system.file_id(data_folder_for_work);
  const auto table = db::table_file_id();
  if (!folder.ok() || !table.ok() || !open_table_in_place()) return std::nullopt;
  const auto folder_after = system.file_id(data_folder_for_work);
  if (!folder_after.ok() || folder_after.value() != folder.value()) return std::nullopt;
  return folder.value();
}

// The run of the tool keeps it: the table stays open in work area 1 for the whole run.
void note_table_folder(std::optional<os::FileId> folder) {
  if (ToolRun* run = ToolRun::current()) run->opened_table_folder = folder;
}

}  // namespace

std::string program_folder() { return rt::CFILEPATH(rt::ZQ_PROGNAME()); }

std::string client_table_beside_program() { return program_folder() + "\\data\\klijenti.dbf"; }

rt::Value current_layout() {
  auto row = [](const char* name, const char* type, int length) {
    return rt::Value(rt::Array{rt::Value(name), rt::Value(type), rt::Value(length), rt::Value(0)});
  };
  return rt::Value(rt::Array{row("BROJ", "N", 4), row("DATUM", "D", 8), row("NAZIV", "C", 35),
                             row("ADRESA", "C", 35), row("ZIRO", "C", 35), row("NAZIV1", "C", 35),
                             row("TELEFON", "C", 35), row("GRUPA", "C", 20), row("BRISATI", "L", 1)});
}

bool open_client_table(bool shared) {
  db::DBSELECTAREA(1);
  note_table_folder(std::nullopt);
  if (held_by_server_client(client_table_file(), shared)) return false;
  if (!db::DBUSEAREA(false, {}, client_table_for_work, std::nullopt, shared, false)) return false;
  note_table_folder(identify_table_folder());
  return true;
}

std::optional<os::FileId> open_table_folder() {
  const ToolRun* run = ToolRun::current();
  return run != nullptr ? run->opened_table_folder : std::nullopt;
}

bool open_table_in_place() {
  db::DBSELECTAREA(1);
  const auto open = db::table_file_id();
  const auto by_path = os::platform().file_id(client_table_file());
  return open.ok() && by_path.ok() && open.value() == by_path.value();
}

}  // namespace delvoka
