#include "app/folder_removal.h"

#include <algorithm>
#include <new>
#include <optional>
#include <set>
#include <vector>

#include "app/activity_log.h"
#include "app/archived_files.h"
#include "app/client_table.h"
#include "app/data_tree.h"
#include "app/texts.h"
#include "runtime/error/error.h"
#include "runtime/files/fileio.h"
#include "runtime/text/ascii.h"
#include "runtime/values/routines.h"

namespace delvoka {

namespace {

// The entries a folder's removal takes: plain, read-only, archived and hidden files and
// every subfolder. System entries are left, so their folder stays, as on Windows.
constexpr const char* removed_entries = "HRD";

// The generic error code "Memory low".
constexpr long long memory_low = 11;

bool cannot_delete_folder(const std::string& path) {
  log_activity(texts().cannot_delete_folder + os::display_name(path));
  return false;
}

bool is_folder(const os::DirEntry& entry) { return (entry.attributes & os::attr_directory) != 0; }
bool is_link(const os::DirEntry& entry) { return (entry.attributes & os::attr_link) != 0; }

// On a file server a file that another program (a virus scanner, the search indexer)
// holds for a moment is not gone when its deletion succeeds: it stays "delete pending",
// still listed, until that program lets go, and the removal of its folder fails with
// 145 meanwhile. That removal is tried again, pausing longer each time but never more
// than about a second in all, while every entry the folder still lists is only waiting
// to go; a folder that holds anything else fails at once, as it always did.
constexpr int first_pause_ms = 10;
constexpr int longest_wait_ms = 1000;

// Whether every entry the emptied folder lists is only waiting to go: one this walk
// deleted already (every entry of `walked` it selects, the walk having come to the end
// of them), or one the system names as deleted while another program holds it.
bool only_pending_entries(os::FolderHandle& emptied, const std::vector<os::DirEntry>& walked) {
  auto listed = emptied.list();
  if (!listed.ok()) return false;
  std::set<std::string> deleted;
  for (const os::DirEntry& entry : walked)
    if (rt::selected_by(entry, removed_entries)) deleted.insert(entry.name);
  for (const os::DirEntry& entry : listed.value()) {
    if (deleted.count(entry.name) != 0) continue;
    if (emptied.held_by_another_program(entry.name).code() != os::code::delete_pending) return false;
  }
  return true;
}

os::WinCode remove_emptied_folder(os::FolderHandle& parent, const std::string& name,
                                  os::FolderHandle& emptied, const std::vector<os::DirEntry>& walked) {
  os::WinCode removed = parent.remove_folder(name, emptied);
  int waited = 0;
  for (int pause = first_pause_ms; removed == os::code::dir_not_empty && waited < longest_wait_ms &&
                                   only_pending_entries(emptied, walked);
       pause *= 2) {
    pause = std::min(pause, longest_wait_ms - waited);
    os::platform().sleep_ms(pause);
    waited += pause;
    removed = parent.remove_folder(name, emptied);
  }
  return removed;
}

// What a walk does with the folders it meets.
enum class WalkMode {
  remove,  // empties every folder through its one open and then removes it
  survey,  // only looks, to count what a removal would take and find what would stop it
};

void note_blocker(FolderSurvey& survey, const std::string& path, const std::string& reason) {
  if (!survey.blocker) survey.blocker = Blocker{path, reason};
}

// "dvije mape istog imena: KL_005 i kl_005": the spellings `parent` holds of the name.
std::string twins_reason(os::FolderHandle* parent, const std::string& spelled) {
  std::string names;
  auto listing = parent != nullptr ? parent->list() : os::Result<std::vector<os::DirEntry>>::failure(0);
  if (listing.ok()) {
    for (const os::DirEntry& entry : listing.value()) {
      if (!rt::equal_ignoring_case(entry.name, spelled)) continue;
      names += (names.empty() ? "" : texts().twins_and) + os::display_name(entry.name);
    }
  }
  return texts().reason_twins + (names.empty() ? os::display_name(spelled) : names);
}

// A walk through a folder tree, depth first and in listing order. The folders open on
// the way are kept on a stack of their own instead of the call stack, and the path of
// the entry in hand is kept once, for the log lines, each level adding its name to it
// and taking it off again: the walk's memory grows with the depth times one name,
// however deep the tree.
class FolderWalk {
 public:
  // `path` names the folder the walk begins with; a survey adds what it finds to
  // `survey`, a removal needs none. A removal that holds to an archive deletes a file
  // only while `archived` holds it as it is, under `entry` and the names below it.
  FolderWalk(WalkMode mode, std::string path, FolderSurvey* survey = nullptr)
      : mode_(mode), path_(std::move(path)), survey_(survey), path_base_(path_.size()) {}
  FolderWalk(std::string path, const ArchivedFiles& archived, std::string entry)
      : mode_(WalkMode::remove),
        path_(std::move(path)),
        survey_(nullptr),
        path_base_(path_.size()),
        archived_(&archived),
        entry_base_(std::move(entry)) {}

  // Walks the folder `name` of `parent`. A removal is true when the folder is gone (or
  // never was); false, after one log line naming the entry, when the walk stopped
  // there. A survey is always true and logs nothing: it goes on past what would stop a
  // removal, counting, and notes the first such entry. A mount point is never entered:
  // its entries belong to what is mounted there, and the folder it stands in cannot go.
  bool walk(os::FolderHandle& parent, const std::string& name);

 private:
  struct Level {
    os::Folder folder;
    std::string name;                   // as its parent lists it
    std::vector<os::DirEntry> entries;  // listed once, when it was opened
    std::size_t next = 0;               // the entry to take next
    std::size_t path_end = 0;           // the length of its path
  };
  enum class Entered { opened, passed, failed };

  Entered enter(os::FolderHandle& parent, const std::string& name);
  Entered refuse_entry(const std::string& reason);
  bool take_next_entry(Level& level);
  bool archived_as_it_is(os::FolderHandle& folder, const std::string& name) const;
  void survey_file(os::FolderHandle& folder, const os::DirEntry& entry);
  void survey_held(os::FolderHandle& parent, const std::string& name);
  bool leave();

  WalkMode mode_;
  std::string path_;
  FolderSurvey* survey_;
  std::size_t path_base_;
  const ArchivedFiles* archived_ = nullptr;
  std::string entry_base_;
  os::FolderHandle* top_parent_ = nullptr;
  std::vector<Level> levels_;
};

bool FolderWalk::walk(os::FolderHandle& parent, const std::string& name) {
  top_parent_ = &parent;
  Entered top = enter(parent, name);
  if (top != Entered::opened) return top == Entered::passed;
  while (!levels_.empty()) {
    Level& level = levels_.back();
    path_.resize(level.path_end);
    if (!(level.next == level.entries.size() ? leave() : take_next_entry(level))) return false;
  }
  return true;
}

// Opens a folder and lists it: a folder that is gone is passed; one that cannot be
// opened, or lies on another mount, stops a removal (a survey notes why and passes it).
FolderWalk::Entered FolderWalk::enter(os::FolderHandle& parent, const std::string& name) {
  auto folder = parent.open_folder(name);
  if (folder.code() == os::code::file_not_found) return Entered::passed;
  if (!folder.ok())
    return refuse_entry(folder.code() == os::code::directory ? texts().reason_not_a_folder
                                                             : texts().reason_unreadable);
  if (!(folder.value()->mount() == parent.mount())) {
    if (survey_ != nullptr && !survey_->mount_point) survey_->mount_point = path_;
    return refuse_entry(texts().reason_mount_point);
  }
  auto listing = folder.value()->list();
  if (!listing.ok() && mode_ == WalkMode::survey) return refuse_entry(texts().reason_unreadable);
  // An unlisted folder's own removal tells whether it is empty.
  std::vector<os::DirEntry> entries = listing.ok() ? std::move(listing.value()) : std::vector<os::DirEntry>();
  if (survey_ != nullptr) ++survey_->folders;
  levels_.push_back(Level{std::move(folder.value()), name, std::move(entries), 0, path_.size()});
  return Entered::opened;
}

FolderWalk::Entered FolderWalk::refuse_entry(const std::string& reason) {
  if (mode_ == WalkMode::survey) {
    note_blocker(*survey_, path_, reason);
    return Entered::passed;
  }
  cannot_delete_folder(path_);
  return Entered::failed;
}

bool FolderWalk::take_next_entry(Level& level) {
  const os::DirEntry& entry = level.entries[level.next++];
  if (!rt::selected_by(entry, removed_entries)) {
    // Left where it is, it keeps its folder from going.
    if (mode_ == WalkMode::survey) note_blocker(*survey_, path_ + "\\" + entry.name, texts().reason_special);
    return true;
  }
  path_ += "\\";
  path_ += entry.name;
  if (is_folder(entry)) {
    if (mode_ == WalkMode::survey && (entry.attributes & os::attr_readonly) != 0)
      note_blocker(*survey_, path_, texts().reason_read_only);
    return enter(*level.folder, entry.name) != Entered::failed;
  }
  if (mode_ == WalkMode::survey) {
    survey_file(*level.folder, entry);
    return true;
  }
  if (archived_ != nullptr && !archived_as_it_is(*level.folder, entry.name)) {
    log_activity(texts().file_not_as_archived + os::display_name(path_));
    return false;
  }
  if (level.folder->delete_entry(entry.name) == os::code::ok) return true;
  log_activity(texts().cannot_delete_file + os::display_name(path_));
  return false;
}

// Whether the file is, just before its deletion, what the archive holds: the same size
// and the same second of modification under the same name. A name with "\" in it
// never reaches here (the walk leaves such entries), so the path's separators are the
// entry's.
bool FolderWalk::archived_as_it_is(os::FolderHandle& folder, const std::string& name) const {
  auto now = folder.describe(name);
  if (!now.ok() || (now.value().attributes & (os::attr_directory | os::attr_link)) != 0) return false;
  std::string entry = entry_base_ + path_.substr(path_base_);
  std::replace(entry.begin() + static_cast<std::ptrdiff_t>(entry_base_.size()), entry.end(), '\\', '/');
  return archived_->holds(entry, now.value().size, now.value().modified_exact.seconds);
}

// What the deletion of a file would meet: its read-only attribute, another program's
// open. A link is deleted as a link, whatever it leads to.
void FolderWalk::survey_file(os::FolderHandle& folder, const os::DirEntry& entry) {
  ++survey_->files;
  survey_->bytes += entry.size;
  if (survey_->blocker) return;  // one reason is enough; the rest is only counted
  if ((entry.attributes & os::attr_readonly) != 0)
    return note_blocker(*survey_, path_, texts().reason_read_only);
  if (!is_link(entry)) survey_held(folder, entry.name);
}

void FolderWalk::survey_held(os::FolderHandle& parent, const std::string& name) {
  auto held = parent.held_by_another_program(name);
  if (held.code() == os::code::file_not_found) return;
  if (!held.ok()) return note_blocker(*survey_, path_, texts().reason_unreadable);
  if (held.value()) note_blocker(*survey_, path_, texts().reason_held);
}

// Done with the folder on top: a removal removes it, as long as its name still leads
// to the folder that was emptied; a survey asks whether another program holds it, once
// its own open is closed (on Windows that open would count).
bool FolderWalk::leave() {
  Level done = std::move(levels_.back());
  levels_.pop_back();
  os::FolderHandle& parent = levels_.empty() ? *top_parent_ : *levels_.back().folder;
  if (mode_ == WalkMode::survey) {
    done.folder.reset();
    if (!survey_->blocker) survey_held(parent, done.name);
    return true;
  }
  const os::WinCode removed = remove_emptied_folder(parent, done.name, *done.folder, done.entries);
  return removed == os::code::ok || removed == os::code::file_not_found || cannot_delete_folder(path_);
}

// Walks the folder spelled `spelled` in `parent`: found without regard to case, never
// among twins. Nothing there counts as removed; a link there is removed as a link.
bool walk_named_folder(WalkMode mode, os::FolderHandle& parent, const std::string& spelled,
                       const std::string& path, FolderSurvey* survey = nullptr,
                       const std::pair<const ArchivedFiles*, std::string>& held_to = {}) {
  auto name = parent.find(spelled);
  if (name.code() == os::code::file_not_found) return true;
  if (!name.ok() && mode == WalkMode::survey) {
    note_blocker(
        *survey, path,
        name.code() == os::code::invalid_name ? twins_reason(&parent, spelled) : texts().reason_unreadable);
    return true;
  }
  if (!name.ok()) return cannot_delete_folder(path);
  auto entry = parent.describe(name.value());
  if (entry.ok() && is_link(entry.value())) {
    if (mode == WalkMode::survey) {
      ++survey->files;
      return true;
    }
    // No archive holds a link: with one to hold to, it stays.
    if (held_to.first != nullptr) return cannot_delete_folder(path);
    return parent.delete_entry(name.value()) == os::code::ok || cannot_delete_folder(path);
  }
  if (survey != nullptr) survey->modules_with_folder = true;
  if (held_to.first != nullptr)
    return FolderWalk(path, *held_to.first, held_to.second + "/" + name.value()).walk(parent, name.value());
  return FolderWalk(mode, path, survey).walk(parent, name.value());
}

// A walk that runs out of memory may have removed part of a client already: the fatal
// error report says so, as it does for every failure the tool cannot go on from,
// instead of an end without a word. The walk's memory is freed before the report runs.
template <class Work>
bool reporting_memory_failure(const char* routine, const std::string& folder, Work work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
  }
  rt::raise({.gencode = memory_low,
             .subsystem = "BASE",
             .oscode = os::code::not_enough_memory,
             .filename = folder,
             .operation = routine});
  return false;
}

std::string client_folder_path(const std::string& module, const rt::Number& client) {
  return module_folder_path(module) + "\\" + client_folder_name(client);
}

}  // namespace

std::string module_folder_path(const std::string& module) { return program_folder() + "\\DATA\\" + module; }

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

FolderSurvey survey_client_folder(const std::string& module, const rt::Number& client) {
  FolderSurvey survey;
  if (!has_own_folder(client)) return survey;
  const std::string path = client_folder_path(module, client);
  in_data_tree([&](DataTree& tree) {
    auto folder = tree.module(module);
    if (!folder.ok()) {
      const bool twins = folder.code() == os::code::invalid_name;
      note_blocker(survey, module_folder_path(module),
                   twins ? twins_reason(tree.data_folder(), module) : texts().reason_no_module_folder);
      return;
    }
    reporting_memory_failure("DELVOKA", path, [&] {
      return walk_named_folder(WalkMode::survey, *folder.value(), client_folder_name(client), path, &survey);
    });
  });
  return survey;
}

bool client_folders_hold_no_mount_point(const rt::Number& client) {
  bool none = true;
  for (const char* module : module_folders) {
    const FolderSurvey survey = survey_client_folder(module, client);
    if (!survey.mount_point) continue;
    log_activity(texts().cannot_delete_folder + os::display_name(*survey.mount_point));
    log_activity(texts().could_not_remove + os::display_name(client_folder_path(module, client)));
    none = false;
  }
  return none;
}

bool remove_client_folder(const std::string& module, const rt::Number& client,
                          const ArchivedFiles* archived) {
  if (!has_own_folder(client)) return false;
  const std::string path = client_folder_path(module, client);
  return reporting_memory_failure("DELVOKA", path, [&] {
    const bool gone = in_data_tree([&](DataTree& tree) {
      auto folder = tree.module(module);
      if (!folder.ok()) return cannot_delete_folder(path);
      return walk_named_folder(WalkMode::remove, *folder.value(), client_folder_name(client), path, nullptr,
                               {archived, module});
    });
    if (!gone) log_activity(texts().could_not_remove + os::display_name(path));
    return gone;
  });
}

bool remove_folder_tree(const std::string& folder) {
  return reporting_memory_failure("DELETEDIR", folder, [&] {
    const std::size_t cut = folder.find_last_of("\\/");
    const std::string parent_path = cut == std::string::npos ? "." : folder.substr(0, cut == 0 ? 1 : cut);
    auto parent = os::platform().open_folder(parent_path);
    if (!parent.ok()) return cannot_delete_folder(folder);
    return walk_named_folder(WalkMode::remove, *parent.value(),
                             folder.substr(cut == std::string::npos ? 0 : cut + 1), folder);
  });
}

}  // namespace delvoka
