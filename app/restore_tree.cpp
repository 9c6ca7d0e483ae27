/*
 * Writes a module's part of an archive into a temporary folder, compares a folder with that part,
 * and removes a folder tree. Extraction keeps open folder handles keyed by their path below the
 * temporary folder. It creates folders in the order of folders_of, streams each file from the
 * archive into its parent's handle, then sets folder times from the deepest up.
 * folder_matches_part lists the real tree through gather and crc_of and compares it with a map
 * built from the part's entries. remove_folder_tree_of deletes depth first, clearing read-only
 * before each deletion. Messages name paths through shown, in Windows-1250.
 */
#include "app/restore_tree.h"

#include <zlib.h>

#include <algorithm>
#include <map>
#include <set>

#include "app/restore_texts.h"
#include "runtime/text/codepage.h"

namespace delvoka {

namespace {

using Path = std::vector<std::string>;

// "MORV\KL_005.vracanje\a\b.txt": where in the tree the entry was being written.
std::string shown(const std::string& root, const Path& below) {
  // Root "MORV\KL_005.vracanje" with below {"a", "b.txt"} gives "MORV\KL_005.vracanje\a\b.txt";
  // components are joined in UTF-8, then converted.
  std::string path = root;
  for (const std::string& component : below) path += "\\" + component;
  return rt::utf8_to_cp1250(path);
}

std::string write_failure(const std::string& root, const Path& below, os::WinCode code) {
  return restore_texts().write_failed + shown(root, below) + " (" + std::to_string(code) + ")";
}

// The time an entry keeps exactly (its extended timestamp), else the one it has now.
os::FileTime entry_time(const zip::Entry& entry, os::FolderHandle& folder, const std::string& name) {
  // The extended timestamp gives whole seconds with no fraction. Without one, the entry's present
  // time is read back, so setting it leaves the time as it is; if describe fails, a default
  // FileTime is used.
  if (entry.unix_modified) return os::FileTime{*entry.unix_modified, 0};
  auto now = folder.describe(name);
  return now.ok() ? now->modified_exact : os::FileTime{};
}

// Every folder the part needs, parents before children: the folder entries and the
// folders above each file.
std::set<Path> folders_of(const ModulePart& part) {
  std::set<Path> folders;
  for (const PlacedEntry& placed : part.entries) {
    // A folder entry adds every prefix of its path, a file all but its last component: file
    // {"a","b","c.txt"} adds {"a"} and {"a","b"}.
    const std::size_t depth = placed.folder ? placed.below.size() : placed.below.size() - 1;
    for (std::size_t k = 1; k <= depth; ++k)
      folders.insert(Path(placed.below.begin(), placed.below.begin() + k));
  }
  return folders;
}

class Extraction {
 public:
  // temporary_ is held by reference, so the caller's string must outlive the Extraction;
  // extract_part's argument does.
  Extraction(const zip::ArchiveReader& archive, const ModulePart& part, const std::string& temporary)
      : archive_(archive), part_(part), temporary_(temporary), shown_root_(part.module + "\\" + temporary) {}

  std::string run(os::FolderHandle& module) {
    auto root = module.create_folder(temporary_);
    if (!root.ok()) return write_failure(shown_root_, {}, root.code());
    // The empty path is the key of the temporary folder itself, the parent of every top-level
    // entry.
    open_[Path()] = std::move(root.value());
    for (const Path& folder : folders_of(part_)) {
      // A std::set of vectors orders each prefix before its longer paths, so the parent handle is
      // already in open_.
      auto made = open_[parent(folder)]->create_folder(folder.back());
      if (!made.ok()) return write_failure(shown_root_, folder, made.code());
      open_[folder] = std::move(made.value());
    }
    // Folder entries were made above, so only files remain. The first failure returns at once and
    // leaves what was made.
    for (const PlacedEntry& placed : part_.entries)
      if (!placed.folder)
        if (std::string why = write_file(placed); !why.empty()) return why;
    return set_folder_times(module);
  }

 private:
  static Path parent(const Path& path) { return Path(path.begin(), path.end() - 1); }

  std::string write_file(const PlacedEntry& placed) {
    const zip::Entry& entry = archive_.entries()[placed.index];
    // folders_of includes every file's parent folder, so this lookup finds a handle created by
    // run.
    os::FolderHandle& folder = *open_[parent(placed.below)];
    const std::string& name = placed.below.back();
    auto file = folder.create_file(name);
    if (!file.ok()) return write_failure(shown_root_, placed.below, file.code());
    std::uint64_t offset = 0;
    // Each chunk is written at the running offset. A short write returns disk_full, which the
    // archive read reports as its failure code.
    const zip::Status read = archive_.read(placed.index, [&](const unsigned char* data, std::size_t size) {
      auto written = file.value()->write_at(offset, data, size);
      if (!written.ok()) return written.code();
      offset += written.value();
      return written.value() == size ? os::code::ok : os::code::disk_full;
    });
    if (!read.ok()) {
      // An io problem carries the callback's write code; any other problem means the archive
      // itself is faulty.
      if (read.failure().problem == zip::Problem::io)
        return write_failure(shown_root_, placed.below, read.failure().code);
      return restore_texts().not_readable + read.failure().describe();
    }
    // Flushing before release makes a late write error fail this file rather than go unseen.
    if (const os::WinCode flushed = file.value()->flush(); flushed != os::code::ok)
      return write_failure(shown_root_, placed.below, flushed);
    // The file's handle is released before its time and read-only attribute are set by name
    // through the folder.
    file.value().reset();
    const os::WinCode set =
        folder.set_entry_time_and_read_only(name, entry_time(entry, folder, name), entry.read_only);
    return set == os::code::ok ? std::string() : write_failure(shown_root_, placed.below, set);
  }

  // Deepest first, so that no folder's time moves again with a later change inside it;
  // the client folder's own entry gives the temporary folder its time.
  std::string set_folder_times(os::FolderHandle& module) {
    // Only folders with their own archive entry get a time; folders implied only by a file's path
    // keep the time they were given.
    std::map<Path, const zip::Entry*> given;
    for (const PlacedEntry& placed : part_.entries)
      if (placed.folder) given[placed.below] = &archive_.entries()[placed.index];
    const std::set<Path> needed = folders_of(part_);
    std::vector<Path> folders(needed.begin(), needed.end());
    std::sort(folders.begin(), folders.end(),
              [](const Path& a, const Path& b) { return a.size() > b.size(); });
    // The empty path comes last; its entry is the client folder's own, set on the temporary folder
    // through the module handle.
    folders.push_back(Path());
    for (const Path& folder : folders) {
      const auto entry = given.find(folder);
      if (entry == given.end()) continue;
      // A folder's handle is closed before its entry changes. Its parent is still open because
      // deeper folders come first.
      open_.erase(folder);
      os::FolderHandle& above = folder.empty() ? module : *open_[parent(folder)];
      const std::string name = folder.empty() ? temporary_ : folder.back();
      const os::WinCode set = above.set_entry_time_and_read_only(
          name, entry_time(*entry->second, above, name), entry->second->read_only);
      if (set != os::code::ok) return write_failure(shown_root_, folder, set);
    }
    return std::string();
  }

  const zip::ArchiveReader& archive_;
  const ModulePart& part_;
  const std::string& temporary_;
  const std::string shown_root_;  // the temporary folder as messages name it
  std::map<Path, os::Folder> open_;
};

// Reads 64 KiB at a time at the running offset until a read returns zero bytes; size ends as the
// byte count. Any open or read failure gives nullopt.
std::optional<std::uint32_t> crc_of(os::FolderHandle& folder, const std::string& name, std::uint64_t& size) {
  auto file = folder.open_entry_for_reading(name);
  if (!file.ok()) return std::nullopt;
  std::vector<unsigned char> buffer(1 << 16);
  uLong crc = crc32(0, nullptr, 0);
  size = 0;
  for (;;) {
    auto got = file.value()->read_at(size, buffer.data(), buffer.size());
    if (!got.ok()) return std::nullopt;
    if (got.value() == 0) return static_cast<std::uint32_t>(crc);
    crc = crc32(crc, buffer.data(), static_cast<uInt>(got.value()));
    size += got.value();
  }
}

// What a folder holds: every path below it, a folder as its CRC nullopt.
bool gather(os::FolderHandle& folder, const Path& at,
            std::map<Path, std::optional<std::pair<std::uint64_t, std::uint32_t>>>& found) {
  auto listed = folder.list();
  if (!listed.ok()) return false;
  for (const os::DirEntry& entry : listed.value()) {
    Path path = at;
    path.push_back(entry.name);
    // A link anywhere makes the whole gather fail, so a tree holding one never matches.
    if (entry.attributes & os::attr_link) return false;
    if (entry.attributes & os::attr_directory) {
      found[path] = std::nullopt;
      auto inner = folder.open_folder(entry.name);
      if (!inner.ok() || !gather(*inner.value(), path, found)) return false;
      continue;
    }
    std::uint64_t size = 0;
    const std::optional<std::uint32_t> crc = crc_of(folder, entry.name, size);
    if (!crc) return false;
    found[path] = std::make_pair(size, *crc);
  }
  return true;
}

}  // namespace

// For "KL_005" this gives "KL_005.vracanje".
std::string temporary_folder_name(const std::string& client_folder) { return client_folder + ".vracanje"; }

std::string extract_part(const zip::ArchiveReader& archive, const ModulePart& part, os::FolderHandle& module,
                         const std::string& temporary) {
  return Extraction(archive, part, temporary).run(module);
}

bool folder_matches_part(const zip::ArchiveReader& archive, const ModulePart& part, os::FolderHandle& module,
                         const std::string& name) {
  auto folder = module.open_folder(name);
  std::map<Path, std::optional<std::pair<std::uint64_t, std::uint32_t>>> found, wanted;
  if (!folder.ok() || !gather(*folder.value(), Path(), found)) return false;
  for (const Path& path : folders_of(part)) wanted[path] = std::nullopt;
  for (const PlacedEntry& placed : part.entries) {
    // Entries with an empty path stand for the folder itself and have no path of their own below
    // it.
    if (placed.folder || placed.below.empty()) continue;
    const zip::Entry& entry = archive.entries()[placed.index];
    wanted[placed.below] = std::make_pair(entry.size, entry.crc32);
  }
  // Map equality compares every key and value, so an extra, missing or differing entry, or a name
  // differing only in case, gives false.
  return found == wanted;
}

os::WinCode remove_folder_tree_of(os::FolderHandle& parent, const std::string& name) {
  auto described = parent.describe(name);
  if (!described.ok()) return described.code();
  // The folder's read-only attribute is cleared with its time kept before its contents are
  // touched.
  if (described->attributes & os::attr_readonly)
    parent.set_entry_time_and_read_only(name, described->modified_exact, false);
  auto folder = parent.open_folder(name);
  if (!folder.ok()) return folder.code();
  auto listed = folder.value()->list();
  if (!listed.ok()) return listed.code();
  for (const os::DirEntry& entry : listed.value()) {
    os::WinCode code = os::code::ok;
    // A link is deleted as an entry, never followed into.
    if ((entry.attributes & os::attr_directory) && !(entry.attributes & os::attr_link)) {
      code = remove_folder_tree_of(*folder.value(), entry.name);
    } else {
      if (entry.attributes & os::attr_readonly)
        folder.value()->set_entry_time_and_read_only(entry.name, entry.modified_exact, false);
      code = folder.value()->delete_entry(entry.name);
    }
    // The first failure stops removal and leaves the remaining entries in place.
    if (code != os::code::ok) return code;
  }
  // The open handle is passed so the folder can be removed through it.
  return parent.remove_folder(name, *folder.value());
}

}  // namespace delvoka
