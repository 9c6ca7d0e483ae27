// Removal of a client's folders: one client's folder in one module data folder
// (DELVOKA's work), a folder tree depth first (DELETEDIR's), and the looks that come
// before a client loses anything.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/values/value.h"

namespace delvoka {

class ArchivedFiles;

// The thirteen module data folders, in the order a purge visits them.
inline constexpr std::array<const char*, 13> module_folders = {
    "TUMBRELA", "FIZO",    "MORV",  "PELUX",    "QUOLA",  "HALMIR", "NORELT",
    "ZORP",     "GANTERO", "WEMBA", "KORFALIN", "URSOMA", "BELTIX"};

// Client numbers 0 to 999 have a folder of their own ("KL_" + three digits). Any other
// number would share a name with another client (1234 and 123 both give KL_123), so
// such a client has no folder the tool may touch.
bool has_own_folder(const rt::Number& client);

// "KL_" + PADL(ALLTRIM(STR(client)), 3, "0").
std::string client_folder_name(const rt::Number& client);

// The full path of a module data folder beside the executable, as the log spells it.
std::string module_folder_path(const std::string& module);

// Whether the client's folder in every module data folder can be named without doubt:
// no folder on the way (DATA, the module folder, the client folder) has a twin that
// differs only in letter case, and DATA is the folder the client table lies in. Logs
// the two lines of a failed removal for each module where it cannot; nothing is removed.
bool client_folders_unambiguous(const rt::Number& client);

// What keeps a client from going whole: the entry, as a log line shows its path, and
// the reason in the operator's words.
struct Blocker {
  std::string entry_path;
  std::string reason;
};

// What a removal of the client's folder in one module would take and what would stop it,
// found by looking only: nothing is opened for writing, nothing changes.
struct FolderSurvey {
  bool modules_with_folder = false;  // the module holds the client's folder
  std::uint64_t folders = 0;         // the client folder and every folder in it
  std::uint64_t files = 0;           // files and links, hidden ones too
  std::uint64_t bytes = 0;
  std::optional<Blocker> blocker;          // the first entry a removal could not take
  std::optional<std::string> mount_point;  // the first folder where something else is mounted
};

// Walks the client's folder in the module as the removal would, read-only: counts what
// it holds and notes the first entry the removal would stop at (read-only, a special
// file, held by another program, unreadable, a mount point, a case twin of the folder
// or of the module folder, a missing module folder). Logs nothing. A client without a
// folder of its own gives an empty survey.
FolderSurvey survey_client_folder(const std::string& module, const rt::Number& client);

// Whether the client's folders hold no mount point: no folder in them, at any depth, and
// none of them, is where another file system, or another part of one (a bind mount), is
// mounted. Such a folder's entries are not the client's, and the removal never enters
// it, so the client could not go whole. The purge run learns this, with every other
// blocker, from its plan (survey_client_folder); this asks the one question alone. Logs
// the two lines of a failed removal for each module where one is found, the first
// naming the mount point; changes nothing.
bool client_folders_hold_no_mount_point(const rt::Number& client);

// Removes the client's folder in the module data folder beside the executable. True
// when the folder is gone (or never was); false, after logging, when a removal failed.
// A client without a folder of its own is refused at once: false, nothing touched.
// With `archived`, a file is deleted only while the archive holds it as it is now (its
// entry "MODULE/KL_nnn/...", its size, its second of modification, looked at just
// before the deletion) and a link is never deleted: anything else stops the removal
// with a log line naming it, and stays.
bool remove_client_folder(const std::string& module, const rt::Number& client,
                          const ArchivedFiles* archived = nullptr);

// Removes a folder tree depth first: files and subfolders, hidden ones too, then the
// folder. Every folder is opened once and emptied through that open, so a folder
// renamed or replaced by a link meanwhile never leads a deletion elsewhere; links are
// removed as links and never entered; a mount point is never entered either, and stops
// the removal as a folder that cannot go. Stops at the first failure with one log line
// naming what could not be removed. Its memory
// grows with the depth of the tree times one name; should it still run out, the fatal
// error report ends the tool (remove_client_folder too).
bool remove_folder_tree(const std::string& folder);

}  // namespace delvoka
