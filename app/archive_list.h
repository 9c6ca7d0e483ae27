// The archive folder as the operator sees it: one line per client archive in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/archive_format.h"
#include "runtime/os/os.h"

namespace delvoka {

// The folder the purge writes archives to, where the window's file dialog opens: the
// settings' (Delvoka.ini and the run's overrides), or ARHIVA in the program's folder when
// the settings file is refused (a dialog only starts there; the purge refuses to run).
std::string archive_folder();

struct ListedArchive {
  std::string file;  // the file name, system text
  archive_format::FileNameParts parts;
  std::uint64_t bytes = 0;
};

// The archives of a folder, ordered by name: every file whose name parse_file_name
// takes; every other entry is passed over. The folder's code when it cannot be listed.
os::Result<std::vector<ListedArchive>> list_archives(const std::string& folder);

// "  5  KL_005_20261217-203015_Peti.zip  17.12.2026 20:30:15  12345" (Windows-1250).
std::string archive_line(const ListedArchive& archive);

}  // namespace delvoka
