/*
 * Lists the archive folder's files whose names parse as archive names, and formats one line per
 * archive for the operator.
 */
#include "app/archive_list.h"

#include <cstdio>

#include "app/archive_settings.h"
#include "app/client_table.h"

namespace delvoka {

std::string archive_folder() {
  const SettingsRead read = read_archive_settings();
  if (read.settings) return read.settings->folder;
  return program_folder() + "\\" + std::string(archive_format::default_folder);
}

os::Result<std::vector<ListedArchive>> list_archives(const std::string& folder) {
  auto listed = os::platform().list_dir(folder);
  if (!listed.ok()) return os::Result<std::vector<ListedArchive>>::failure(listed.code());
  std::vector<ListedArchive> archives;
  for (const os::DirEntry& entry : listed.value()) {
    // Folders, links and system files are skipped even when their names look like archives.
    if (entry.attributes & (os::attr_directory | os::attr_link | os::attr_system)) continue;
    const std::optional<archive_format::FileNameParts> parts = archive_format::parse_file_name(entry.name);
    if (parts) archives.push_back(ListedArchive{entry.name, *parts, entry.size});
  }
  return archives;
}

std::string archive_line(const ListedArchive& archive) {
  const os::LocalDateTime& w = archive.parts.written;
  char line[96];
  // The number is padded to five columns and the date shown day first: client 5 at 2026-12-17
  // 20:30:15 gives "    5  ", the file name, "  17.12.2026 20:30:15  " and the size in bytes.
  std::snprintf(line, sizeof line, "%5lld  ", archive.parts.number);
  char when[48];
  std::snprintf(when, sizeof when, "  %02d.%02d.%04d %02d:%02d:%02d  ", w.day, w.month, w.year, w.hour,
                w.minute, w.second);
  return line + os::display_name(archive.file) + when + std::to_string(archive.bytes);
}

}  // namespace delvoka
