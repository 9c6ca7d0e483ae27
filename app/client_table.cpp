#include "app/client_table.h"

#include "app/other_programs.h"
#include "engine/db.h"
#include "runtime/values/routines.h"

namespace delvoka {

namespace {

std::string client_table_file() { return std::string(client_table_for_work) + ".dbf"; }

// The folder that held the table work area 1 opened, as it was at the open.
std::optional<os::FileId> opened_table_folder;

// The folder is taken by its path around a look at the table's path, and counts only
// when that path led to the very file the open holds and the folder stayed the same
// meanwhile: a tree renamed away during the open leaves no identity, and the purge
// then refuses.
void note_opened_table() {
  opened_table_folder.reset();
  auto& system = os::platform();
  const auto folder = system.file_id(data_folder_for_work);
  const auto table = db::table_file_id();
  if (!folder.ok() || !table.ok() || !open_table_in_place()) return;
  const auto folder_after = system.file_id(data_folder_for_work);
  if (folder_after.ok() && folder_after.value() == folder.value()) opened_table_folder = folder.value();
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
  opened_table_folder.reset();
  if (held_by_server_client(client_table_file(), shared)) return false;
  if (!db::DBUSEAREA(false, {}, client_table_for_work, std::nullopt, shared, false)) return false;
  note_opened_table();
  return true;
}

std::optional<os::FileId> open_table_folder() { return opened_table_folder; }

bool open_table_in_place() {
  db::DBSELECTAREA(1);
  const auto open = db::table_file_id();
  const auto by_path = os::platform().file_id(client_table_file());
  return open.ok() && by_path.ok() && open.value() == by_path.value();
}

}  // namespace delvoka
