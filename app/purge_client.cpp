#include "app/purge_client.h"

#include "app/activity_log.h"
#include "app/client_archive.h"
#include "app/client_record.h"
#include "app/delvoka.h"
#include "app/folder_removal.h"
#include "app/record_lock.h"
#include "app/texts.h"
#include "engine/db.h"
#include "runtime/os/os.h"
#include "runtime/values/routines.h"
#include "ui/ui.h"

namespace delvoka {

namespace {

std::string record_head(long long n) { return texts().record_no_longer_client_head + std::to_string(n); }

// Removes the client's folder in all thirteen module data folders, all of them
// whatever failed before; "Ne" at once when the first one fails.
bool remove_client_folders(const rt::Number& client, const ArchivedFiles* archived) {
  bool all_gone = true;
  for (std::size_t i = 0; i < module_folders.size(); ++i) {
    if (DELVOKA(module_folders[i], client, archived)) continue;
    all_gone = false;
    if (i == 0) ui::MSGBOX(rt::Value(texts().no));
  }
  return all_gone;
}

// Whether the current record of work area 1 still is the marked client the row shows.
// Another program may have changed it since the list was built: its number field must
// hold the row's whole number as the suite writes numbers (a field another program
// filled with " 1e2" or "9.99" names no client's folder) and its delete mark must still
// be set. Logs why when it is not.
bool record_is_marked_client(long long n, const main_window::GridRow& row, const rt::Number& client) {
  const ClientNumberReader number;
  const std::optional<long long> known = number.known();
  if (!known) {
    log_activity(record_head(n) + texts().number_unknown_head + number.stored() +
                 texts().number_unknown_tail);
    return false;
  }
  if (!client.is_integer() || *known != client.as_int()) {
    log_activity(record_head(n) + texts().record_no_longer_client_tail + row.number);
    return false;
  }
  if (!client_marked()) {
    log_activity(record_head(n) + texts().record_no_longer_marked);
    return false;
  }
  return true;
}

// A client folder belongs to every live record that carries its number: while another
// one does, nothing of it may go.
bool number_shared(long long n, long long number) {
  const long long other = live_record_numbered(number, n);
  if (other == 0) return false;
  log_activity(record_head(n) + texts().number_shared_head + std::to_string(other) +
               texts().number_shared_tail);
  return true;
}

// Whether the client can go whole: nothing the plan found, or a look through its
// folders now (a row marked after the plan) finds, would stop the removal of one of its
// folders. Logs the entry and why when it cannot; nothing is removed.
// The "Ne" box still comes when what keeps the client lies in the first module, as it
// came when that module's removal failed.
bool client_goes_whole(long long n, const main_window::GridRow& row, const PlannedClient* planned) {
  const PlannedClient now = planned != nullptr ? PlannedClient{} : plan_client_folders(n, row);
  const std::optional<Blocker>& blocker = planned != nullptr ? planned->blocker : now.blocker;
  if (!blocker) return true;
  log_activity(texts().client + row.number + " " + row.name + texts().client_kept_whole +
               os::display_name(blocker->entry_path) + " - " + blocker->reason);
  if (blocker->entry_path.starts_with(module_folder_path(module_folders[0]) + "\\"))
    ui::MSGBOX(rt::Value(texts().no));
  return false;
}

// Archives the client into `folder`; logs why when it cannot.
std::optional<ClientArchive> archive_or_log(const std::string& folder, const main_window::GridRow& row,
                                            const rt::Number& client) {
  ClientArchive archive = archive_client(folder, client, row.name);
  if (!archive.file_name.empty()) return archive;
  log_activity(texts().client + row.number + " " + row.name + texts().not_archived + archive.failure +
               texts().folders_not_removed);
  return std::nullopt;
}

// Removes the folders and then the record of the client whose record lock is held,
// once the locked record proves to be the live, marked client the row shows and the
// only live owner of its number: nothing goes for a row that no longer stands for that
// client, and a record of another client is never deleted.
ClientOutcome purge_locked_client(long long n, const main_window::GridRow& row, const rt::Number& client,
                                  const PlannedClient* planned, const std::string& archive_folder,
                                  std::string& archive_name) {
  // A deleted record's folders went when it was purged; a live client that has taken
  // its number since owns the folders of that name now.
  if (db::DELETED()) return ClientOutcome::awaits_pack;
  if (!record_is_marked_client(n, row, client)) return ClientOutcome::kept;
  if (number_shared(n, client.as_int())) return ClientOutcome::kept;
  // Where a name could reach either of two folders, or anything in a folder would stop
  // its removal, nothing of the client is removed.
  const bool unambiguous = client_folders_unambiguous(client);
  if (!client_goes_whole(n, row, planned) || !unambiguous) return ClientOutcome::kept;
  // Nothing goes that no verified archive holds.
  std::optional<ClientArchive> archive;
  if (!archive_folder.empty()) {
    archive = archive_or_log(archive_folder, row, client);
    if (!archive) return ClientOutcome::kept;
    archive_name = archive->file_name;
  }
  // The trail comes before the first folder goes: a run cut short in the middle of this
  // client leaves the line that names it, and the next start reports the client.
  if (!log_activity(texts().removal_starts + row.number + " " + row.name)) return ClientOutcome::kept;
  if (!remove_client_folders(client, archive ? &archive->files : nullptr)) return ClientOutcome::kept;
  db::DBDELETE();
  return ClientOutcome::purged;
}

}  // namespace

// The record's lock comes first and is held while the folders go, so a client whose
// lock cannot be had loses nothing, and no other program changes the record between the
// check and the deletion. Nothing in between lets a toggle through (its unlock would
// release this lock): the "Ne" box, like every box, keeps the window's input away.
PurgedClient purge_client(long long n, const main_window::GridRow& row, const PlannedClient* planned,
                          const std::string& archive_folder) {
  const rt::Number client = rt::VAL(row.number);
  if (!has_own_folder(client)) {
    log_activity(texts().number_out_of_range + row.number);
    return {};
  }
  if (lock_client_record(n, row.name) == RecordLock::given_up) {
    log_activity(texts().gave_up_waiting + row.number);
    return {};
  }
  PurgedClient purged;
  purged.outcome = purge_locked_client(n, row, client, planned, archive_folder, purged.archive);
  db::DBUNLOCK();
  if (purged.outcome == ClientOutcome::purged) db::DBCOMMIT();
  return purged;
}

void clear_folders_of_number_0() {
  if (const long long owner = live_record_numbered(0, 0); owner != 0) {
    log_activity(texts().zero_folders_kept + std::to_string(owner));
    return;
  }
  log_activity(texts().zero_folders_cleared);
  for (const char* module : module_folders) DELVOKA(module, rt::Number::integer(0));
}

}  // namespace delvoka
