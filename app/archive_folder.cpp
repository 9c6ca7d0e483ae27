/*
 * Reads the archive settings and, when a real run will archive, proves the folder usable by making
 * it if missing, then writing, flushing and deleting a one-byte probe file in it. A failure at any
 * of these steps becomes a refusal text that keeps the run from starting.
 */
#include "app/archive_folder.h"

#include "app/texts.h"
#include "runtime/os/os.h"

namespace delvoka {

namespace {

// Written and removed at once; a copy left by a run that was killed in between is
// taken for its own.
constexpr const char* probe_name = "~delvoka-proba.tmp";

bool folder_takes_a_file(const std::string& folder) {
  auto& system = os::platform();
  const os::WinCode made = system.make_dir(folder);
  if (made != os::code::ok && made != os::code::already_exists) return false;
  auto opened = system.open_folder(folder);
  if (!opened.ok()) return false;
  os::FolderHandle& archive_folder = *opened.value();
  auto probe = archive_folder.create_file(probe_name);
  // A probe left in the folder makes creation fail with file_exists; it is deleted and created
  // once more, so one killed run does not block every later one.
  if (!probe.ok() && probe.code() == os::code::file_exists &&
      archive_folder.delete_entry(probe_name) == os::code::ok)
    probe = archive_folder.create_file(probe_name);
  if (!probe.ok()) return false;
  const char byte = 0;
  auto written = probe.value()->write_at(0, &byte, 1);
  const bool flushed = written.ok() && written.value() == 1 && probe.value()->flush() == os::code::ok;
  // Resetting the handle releases the probe before its entry is deleted.
  probe.value().reset();
  return archive_folder.delete_entry(probe_name) == os::code::ok && flushed;
}

}  // namespace

ArchivePreparation prepare_archive_folder(bool make_ready) {
  const SettingsRead read = read_archive_settings();
  if (!read.settings) return {false, std::string(), read.refusal};
  if (!read.settings->enabled) return {};
  ArchivePreparation prepared{true, read.settings->folder, std::string()};
  if (make_ready && !folder_takes_a_file(prepared.folder))
    prepared.refusal =
        texts().archive_folder_unwritable + os::display_name(prepared.folder) + texts().purge_not_started;
  return prepared;
}

}  // namespace delvoka
