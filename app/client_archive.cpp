#include "app/client_archive.h"

#include <memory>
#include <optional>
#include <vector>

#include "app/archive_format.h"
#include "app/client_record_table.h"
#include "app/data_tree.h"
#include "app/folder_removal.h"
#include "app/restore_entries.h"
#include "app/texts.h"
#include "delvoka/version.h"
#include "runtime/os/os.h"
#include "runtime/text/codepage.h"
#include "runtime/values/routines.h"
#include "runtime/zip/reader.h"
#include "runtime/zip/writer.h"

namespace delvoka {

namespace {

// Tries at names of successive seconds before a taken name fails the archive.
constexpr int name_attempts = 3;

std::string failure_text(const zip::Failure& failure) {
  if (failure.problem == zip::Problem::io && failure.code == os::code::disk_full)
    return texts().archive_disk_full;
  if (failure.problem == zip::Problem::verification_failed || failure.problem == zip::Problem::crc_mismatch)
    return texts().archive_not_verified;
  if (!failure.entry.empty() &&
      (failure.problem == zip::Problem::io || failure.problem == zip::Problem::source_changed))
    return texts().archive_unreadable_file + os::display_name(failure.entry);
  return texts().archive_write_failed + failure.describe();
}

zip::EntryInfo entry_info(std::string name, const os::DirEntry& entry) {
  return zip::EntryInfo{
      std::move(name),
      (entry.attributes & os::attr_directory) != 0 ? zip::EntryKind::folder : zip::EntryKind::file,
      zip::EntryTime{entry.modified, entry.modified_exact.seconds},
      (entry.attributes & os::attr_readonly) != 0};
}

// Adds a client folder and everything in it, depth first, through open folders. The
// folders open on the way are kept on a stack of their own, as the removal keeps them,
// so a deep tree costs memory, not call stack. A link, a device or anything else the
// archive cannot hold stops it: the removal would delete what no archive keeps.
class FolderArchiver {
 public:
  explicit FolderArchiver(zip::ArchiveWriter& writer) : writer_(writer) {}

  std::optional<std::string> add_tree(os::FolderHandle& parent, const std::string& name,
                                      const std::string& entry) {
    auto described = parent.describe(name);
    if (!described.ok()) return texts().archive_unreadable_file + os::display_name(entry);
    if (std::optional<std::string> refused = add_folder(parent, described.value(), entry)) return refused;
    while (!levels_.empty()) {
      Level& level = levels_.back();
      if (level.next == level.entries.size()) {
        levels_.pop_back();
        continue;
      }
      const os::DirEntry item = level.entries[level.next++];
      const std::string item_entry = level.entry + "/" + item.name;
      std::optional<std::string> refused = (item.attributes & os::attr_directory) != 0
                                               ? add_folder(*level.folder, item, item_entry)
                                               : add_file(*level.folder, item, item_entry);
      if (refused) return refused;
    }
    return std::nullopt;
  }

 private:
  struct Level {
    os::Folder folder;
    std::string entry;
    std::vector<os::DirEntry> entries;
    std::size_t next = 0;
  };

  std::optional<std::string> written(const zip::Status& status) const {
    if (status.ok()) return std::nullopt;
    return failure_text(status.failure());
  }

  std::optional<std::string> add_folder(os::FolderHandle& parent, const os::DirEntry& item,
                                        const std::string& entry) {
    if ((item.attributes & (os::attr_link | os::attr_system)) != 0 ||
        (item.attributes & os::attr_directory) == 0)
      return texts().archive_link + os::display_name(entry);
    auto opened = parent.open_folder(item.name);
    if (!opened.ok()) return texts().archive_unreadable_file + os::display_name(entry);
    auto listed = opened.value()->list();
    if (!listed.ok()) return texts().archive_unreadable_file + os::display_name(entry);
    if (std::optional<std::string> refused = written(writer_.add_folder(entry_info(entry, item))))
      return refused;
    levels_.push_back(Level{std::move(opened.value()), entry, std::move(listed.value()), 0});
    return std::nullopt;
  }

  std::optional<std::string> add_file(os::FolderHandle& parent, const os::DirEntry& item,
                                      const std::string& entry) {
    if ((item.attributes & (os::attr_link | os::attr_system)) != 0)
      return texts().archive_link + os::display_name(entry);
    auto opened = parent.open_entry_for_reading(item.name);
    if (!opened.ok()) return texts().archive_unreadable_file + os::display_name(entry);
    return written(writer_.add_file(entry_info(entry, item), *opened.value()));
  }

  zip::ArchiveWriter& writer_;
  std::vector<Level> levels_;
};

// The client's folder in every module that has one, under "MODULE/KL_nnn" as the module
// lists the client folder's name.
std::optional<std::string> add_client_folders(zip::ArchiveWriter& writer, const rt::Number& client) {
  return in_data_tree([&](DataTree& tree) -> std::optional<std::string> {
    for (const char* module : module_folders) {
      auto folder = tree.module(module);
      if (folder.code() == os::code::path_not_found || folder.code() == os::code::file_not_found) continue;
      if (!folder.ok()) return texts().archive_unreadable_file + os::display_name(module_folder_path(module));
      auto name = folder.value()->find(client_folder_name(client));
      if (name.code() == os::code::file_not_found) continue;
      if (!name.ok()) return texts().archive_unreadable_file + os::display_name(module_folder_path(module));
      FolderArchiver archiver(writer);
      if (auto refused =
              archiver.add_tree(*folder.value(), name.value(), std::string(module) + "/" + name.value()))
        return refused;
    }
    return std::nullopt;
  });
}

archive_format::Contents contents_of(const rt::Number& client, const std::string& name,
                                     const os::LocalDateTime& now, const zip::Manifest& written) {
  archive_format::Contents contents;
  contents.number = client.as_int();
  contents.client_name = rt::cp1250_to_utf8(rt::ALLTRIM(name));
  contents.written = now;
  contents.station = rt::cp1250_to_utf8(rt::GETENV("COMPUTERNAME"));
  contents.user = rt::cp1250_to_utf8(rt::GETENV("USERNAME"));
  contents.program = std::string("delvoka ") + version;
  for (const zip::ManifestEntry& entry : written) {
    // The list is of the client's folders' files; klijent.dbf is the archive's own.
    if (entry.info.kind != zip::EntryKind::file || entry.info.name == archive_format::record_entry) continue;
    contents.files.push_back({entry.info.name, entry.size, entry.info.modified.local, entry.crc32});
  }
  return contents;
}

std::optional<std::string> add_record_and_contents(zip::ArchiveWriter& writer, const std::string& folder,
                                                   const std::string& file_name, const rt::Number& client,
                                                   const std::string& name, const os::LocalDateTime& now) {
  const zip::EntryInfo files_info{"", zip::EntryKind::file, zip::EntryTime{now, std::nullopt}, false};
  const std::optional<std::string> record = client_record_table(folder + "\\" + file_name + ".dbf");
  if (!record) return texts().archive_record_failed;
  zip::EntryInfo record_info = files_info;
  record_info.name = std::string(archive_format::record_entry);
  if (auto added = writer.add_bytes(record_info, *record); !added.ok()) return failure_text(added.failure());
  auto so_far = writer.written_so_far();
  if (!so_far.ok()) return failure_text(so_far.failure());
  zip::EntryInfo contents_info = files_info;
  contents_info.name = std::string(archive_format::contents_entry);
  const std::string text = archive_format::write_contents(contents_of(client, name, now, so_far.value()));
  if (auto added = writer.add_bytes(contents_info, text); !added.ok()) return failure_text(added.failure());
  return std::nullopt;
}

// A client goes only into an archive the restore takes back: a name Windows cannot hold,
// two names that letter case alone tells apart, or anything else the restore refuses to
// write keeps the client whole, though another file system took those names.
std::optional<std::string> restore_refusal(zip::ArchiveWriter& writer, const rt::Number& client) {
  auto written = writer.written_so_far();
  if (!written.ok()) return failure_text(written.failure());
  std::vector<zip::Entry> entries;
  for (const zip::ManifestEntry& archived : written.value()) {
    zip::Entry entry;
    const bool folder = archived.info.kind == zip::EntryKind::folder;
    entry.name = archived.info.name + (folder ? "/" : "");
    entry.utf8 = true;
    entry.kind = archived.info.kind;
    entries.push_back(std::move(entry));
  }
  const EntryCheck check = place_entries(entries, client.as_int());
  if (check.plan) return std::nullopt;
  return texts().archive_not_restorable + check.refusal;
}

// The restore opens an archive within the reader's bounds, which stop a ZIP bomb before
// it inflates; an archive of ours beyond them (files of zeros so large that the whole
// inflates over a thousandfold) would be refused, so its client stays.
std::optional<std::string> beyond_restore_bounds(const std::string& path) {
  auto file = os::platform().open_file(path, os::Access::read, os::Share::shared, os::Disposition::open_existing);
  if (!file.ok()) return failure_text(zip::io_failure(file.code()));
  auto reader = zip::ArchiveReader::open(*file.value());
  if (reader.ok()) return std::nullopt;
  return texts().archive_not_restorable + reader.failure().describe();
}

}  // namespace

ClientArchive archive_client(const std::string& folder, const rt::Number& client, const std::string& name) {
  ClientArchive archive;
  os::LocalDateTime now;
  std::string file_name;
  zip::Outcome<std::unique_ptr<zip::ArchiveWriter>> writer = zip::io_failure(os::code::already_exists);
  // An archive's name carries its second, and an archive is never replaced: a second one
  // of the client within the same second (a run started again at once after one that was
  // cut short, whose archive holds what went then) waits for the next second.
  for (int attempt = 0; attempt < name_attempts; ++attempt) {
    if (attempt > 0) os::platform().sleep_ms(1000 - now.millisecond);
    now = os::platform().local_now();
    file_name = archive_format::file_name(client.as_int(), now, rt::ALLTRIM(name));
    writer = zip::ArchiveWriter::create(folder + "\\" + file_name);
    if (writer.ok() || writer.failure().code != os::code::already_exists) break;
  }
  if (!writer.ok()) {
    archive.failure = failure_text(writer.failure());
    return archive;
  }
  std::optional<std::string> refused = add_client_folders(*writer.value(), client);
  if (!refused) refused = add_record_and_contents(*writer.value(), folder, file_name, client, name, now);
  if (!refused) refused = restore_refusal(*writer.value(), client);
  if (refused) {
    archive.failure = *refused;
    return archive;
  }
  auto finished = writer.value()->finish();
  if (!finished.ok()) {
    archive.failure = failure_text(finished.failure());
    return archive;
  }
  const std::string path = folder + "\\" + file_name;
  if (std::optional<std::string> beyond = beyond_restore_bounds(path)) {
    os::platform().delete_file(path);  // no restore would take it: nothing of it stays
    archive.failure = *beyond;
    return archive;
  }
  archive.file_name = file_name;
  archive.files = ArchivedFiles(finished.value());
  return archive;
}

}  // namespace delvoka
