#include "app/folder_removal.h"

#include <optional>

#include "app/activity_log.h"
#include "app/client_table.h"
#include "app/data_tree.h"
#include "app/texts.h"
#include "runtime/error/callstack.h"
#include "runtime/files/fileio.h"
#include "runtime/values/routines.h"

namespace delvoka {

namespace {

// The entries a folder's removal takes: plain, read-only, archived and hidden files and
// every subfolder. System entries are left, so their folder stays, as on Windows.
constexpr const char* removed_entries = "HRD";

bool cannot_delete_folder(const std::string& path) {
  log_activity(texts().cannot_delete_folder + os::display_name(path));
  return false;
}

bool is_folder(const os::DirEntry& entry) { return (entry.attributes & os::attr_directory) != 0; }
bool is_link(const os::DirEntry& entry) { return (entry.attributes & os::attr_link) != 0; }

bool remove_subfolder(os::FolderHandle& parent, const std::string& name, const std::string& path);

// Deletes everything the folder lists, depth first, in listing order; stops at the
// first entry that cannot go, after one log line naming it.
bool empty_folder(os::FolderHandle& folder, const std::string& path) {
  auto listing = folder.list();
  if (!listing.ok()) return true;  // the folder's own removal tells whether it is empty
  for (const os::DirEntry& entry : listing.value()) {
    if (!rt::selected_by(entry, removed_entries)) continue;
    const std::string entry_path = path + "\\" + entry.name;
    if (is_folder(entry)) {
      if (!remove_subfolder(folder, entry.name, entry_path)) return false;
    } else if (folder.delete_entry(entry.name) != os::code::ok) {
      log_activity(texts().cannot_delete_file + os::display_name(entry_path));
      return false;
    }
  }
  return true;
}

// Removes the subfolder `name` of `parent` with everything in it. The subfolder is
// opened once and emptied through that open, and only the folder so emptied is removed.
bool remove_subfolder(os::FolderHandle& parent, const std::string& name, const std::string& path) {
  auto folder = parent.open_folder(name);
  if (folder.code() == os::code::file_not_found) return true;
  if (!folder.ok()) return cannot_delete_folder(path);
  if (!empty_folder(*folder.value(), path)) return false;
  const os::WinCode removed = parent.remove_folder(name, *folder.value());
  return removed == os::code::ok || removed == os::code::file_not_found || cannot_delete_folder(path);
}

// Removes the folder spelled `spelled` in `parent`: found without regard to case, never
// among twins. Nothing there counts as removed; a link there is removed as a link.
bool remove_named_folder(os::FolderHandle& parent, const std::string& spelled, const std::string& path) {
  auto name = parent.find(spelled);
  if (name.code() == os::code::file_not_found) return true;
  if (!name.ok()) return cannot_delete_folder(path);
  auto entry = parent.describe(name.value());
  if (entry.ok() && is_link(entry.value()))
    return parent.delete_entry(name.value()) == os::code::ok || cannot_delete_folder(path);
  return remove_subfolder(parent, name.value(), path);
}

std::string client_folder_path(const std::string& module, const rt::Number& client) {
  return program_folder() + "\\DATA\\" + module + "\\" + client_folder_name(client);
}

// The tree the removals work in: the purge run's, or one for this call alone.
template <class Work>
auto in_data_tree(Work work) {
  if (DataTree* tree = RemovalRun::current()) return work(*tree);
  DataTree own;
  return work(own);
}

}  // namespace

bool has_own_folder(const rt::Number& client) {
  return client.is_integer() && client.as_int() >= 0 && client.as_int() <= 999;
}

std::string client_folder_name(const rt::Number& client) {
  return "KL_" + rt::PADL(rt::ALLTRIM(rt::STR(client)), 3, "0");
}

bool client_folders_unambiguous(const rt::Number& client) {
  return in_data_tree([&](DataTree& tree) {
    bool unambiguous = true;
    for (const char* module : module_folders) {
      auto folder = tree.module(module);
      os::WinCode code = folder.code();
      if (folder.ok()) code = folder.value()->find(client_folder_name(client)).code();
      if (code != os::code::invalid_name) continue;
      const std::string path = client_folder_path(module, client);
      log_activity(texts().cannot_delete_folder + os::display_name(path));
      log_activity(texts().could_not_remove + os::display_name(path));
      unambiguous = false;
    }
    return unambiguous;
  });
}

bool DELVOKA(const std::string& module, const rt::Number& client) {
  ROUTINE("DELVOKA", "delvoka");
  if (!has_own_folder(client)) return false;
  const std::string path = client_folder_path(module, client);
  const bool gone = in_data_tree([&](DataTree& tree) {
    auto folder = tree.module(module);
    if (!folder.ok()) return cannot_delete_folder(path);
    return remove_named_folder(*folder.value(), client_folder_name(client), path);
  });
  if (!gone) log_activity(texts().could_not_remove + os::display_name(path));
  return gone;
}

bool DELETEDIR(const std::string& folder) {
  ROUTINE("DELETEDIR", "delvoka");
  const std::size_t cut = folder.find_last_of("\\/");
  const std::string parent_path = cut == std::string::npos ? "." : folder.substr(0, cut == 0 ? 1 : cut);
  auto parent = os::platform().open_folder(parent_path);
  if (!parent.ok()) return cannot_delete_folder(folder);
  return remove_named_folder(*parent.value(), folder.substr(cut == std::string::npos ? 0 : cut + 1), folder);
}

}  // namespace delvoka
