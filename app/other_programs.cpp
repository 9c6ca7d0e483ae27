/*
 * Decides whether a purge run may start, and whether a file server client holds the client table.
 * purge_refusal walks DATA and its module folders, asking the platform how much of other programs'
 * opens it can see. Only when every folder is fully visible does it ask the file server about the
 * client table. held_by_server_client asks the same server for one open; when the status cannot be
 * read, it refuses an exclusive open and lets a shared one go on, noting that in the activity log
 * at most once per ToolRun.
 */
#include "app/other_programs.h"

#include "app/activity_log.h"
#include "app/client_table.h"
#include "app/folder_removal.h"
#include "app/texts.h"
#include "app/tool_run.h"
#include "runtime/os/os.h"
#include "ui/ui.h"

namespace delvoka {

namespace {

// The folders a purge run works in: DATA beside the program and the module folders in
// it, any of which may be a mount of its own.
std::vector<std::string> purged_folders() {
  const std::string data = program_folder() + "\\DATA";
  std::vector<std::string> folders{data};
  for (const char* module : module_folders) folders.push_back(data + "\\" + module);
  return folders;
}

std::string server_status_unknown(os::WinCode code, const std::string& consequence) {
  return texts().server_status_unknown_head + std::to_string(code) + consequence;
}

}  // namespace

std::string purge_refusal() {
  std::string refusal;
  for (const std::string& folder : purged_folders()) {
    // A network file system refuses at once. A namespace refusal replaces any earlier text, and a
    // hidden-users refusal fills only an empty one. For example, folders seen as hidden and then
    // namespace yield the namespace text.
    switch (os::platform().open_file_sight(folder)) {
      case os::OpenFileSight::network_file_system:
        return texts().purge_refused_network;
      case os::OpenFileSight::own_process_namespace:
        refusal = texts().purge_refused_namespace;
        break;
      case os::OpenFileSight::other_users_hidden:
        if (refusal.empty()) refusal = texts().purge_refused_hidden;
        break;
      case os::OpenFileSight::complete:
        break;
    }
  }
  if (!refusal.empty()) return refusal;
  // Only whether the server could answer decides here; what it says about holders does not change
  // the result.
  auto held = os::platform().held_by_file_server_client(std::string(client_table_for_work) + ".dbf",
                                                        os::Access::read_write, os::Share::shared);
  return held.ok() ? std::string()
                   : server_status_unknown(held.code(), texts().server_status_unknown_purge_tail);
}

bool held_by_server_client(const std::string& path, bool shared) {
  auto held = os::platform().held_by_file_server_client(path, os::Access::read_write,
                                                        shared ? os::Share::shared : os::Share::exclusive);
  if (held.ok()) return held.value();
  if (!shared) {
    const std::string refusal =
        server_status_unknown(held.code(), texts().server_status_unknown_exclusive_tail);
    log_activity(refusal);
    ui::MSGSTOP(rt::Value(refusal));
    // True makes the caller treat the exclusive open as held, so it fails as a sharing violation
    // would.
    return true;
  }
  // Once per run of the tool; outside a run, every time.
  ToolRun* run = ToolRun::current();
  if (run == nullptr || !run->server_status_failure_told) {
    if (run != nullptr) run->server_status_failure_told = true;
    log_activity(server_status_unknown(held.code(), texts().server_status_unknown_tail));
  }
  return false;
}

}  // namespace delvoka
