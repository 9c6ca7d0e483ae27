#include "app/folder_removal.h"

#include "app/activity_log.h"
#include "app/client_table.h"
#include "app/texts.h"
#include "runtime/error/callstack.h"
#include "runtime/files/fileio.h"
#include "runtime/values/routines.h"

namespace delvoka {

namespace {

constexpr int removed = 0;
constexpr int never_there = 2;

bool is_folder(const rt::DirectoryEntry& entry) { return entry.attributes.find('D') != std::string::npos; }

}  // namespace

bool has_own_folder(const rt::Number& client) {
  return client.is_integer() && client.as_int() >= 0 && client.as_int() <= 999;
}

std::string client_folder_name(const rt::Number& client) {
  return "KL_" + rt::PADL(rt::ALLTRIM(rt::STR(client)), 3, "0");
}

// Folder names are the same whatever their letter case. Two entries that differ only
// in case (possible on this file system, never on the suite's own) would leave the
// client's data behind under the other spelling, so neither is touched.
bool has_case_twin(const std::string& folder) { return rt::DIRECTORY(folder, "HSD").size() > 1; }

bool DELVOKA(const std::string& module, const rt::Number& client) {
  ROUTINE("DELVOKA", "delvoka");
  if (!has_own_folder(client)) return false;
  const std::string folder = program_folder() + "\\DATA\\" + module + "\\" + client_folder_name(client);
  if (has_case_twin(folder)) {
    log_activity(texts().cannot_delete_folder + folder);
    log_activity(texts().could_not_remove + folder);
    return false;
  }
  const bool gone = DELETEDIR(folder);
  if (!gone) log_activity(texts().could_not_remove + folder);
  return gone;
}

bool DELETEDIR(const std::string& folder) {
  ROUTINE("DELETEDIR", "delvoka");
  for (const auto& entry : rt::DIRECTORY(folder + "\\*.*", "HRD")) {
    if (entry.name == "." || entry.name == "..") continue;
    const std::string path = folder + "\\" + entry.name;
    if (is_folder(entry)) {
      if (!DELETEDIR(path)) return false;
    } else if (rt::FERASE(path) == -1) {
      log_activity(texts().cannot_delete_file + path);
      return false;
    }
  }
  const int outcome = rt::DIRREMOVE(folder);
  if (outcome != removed && outcome != never_there) {
    log_activity(texts().cannot_delete_folder + folder);
    return false;
  }
  return true;
}

}  // namespace delvoka
