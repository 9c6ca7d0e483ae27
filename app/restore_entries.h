// Which entries an archive of one client may hold, and where each lands: the first of
// the restore's checks, made on the names alone, before anything is written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/archive_format.h"
#include "runtime/zip/reader.h"

namespace delvoka {

// An entry of a client folder: the module it belongs to and its place below the
// client folder (empty for the client folder itself).
struct PlacedEntry {
  std::size_t index = 0;  // in the reader's entries
  std::vector<std::string> below;
  bool folder = false;
};

// One module's part of the archive: every entry under "MODULE/KL_nnn/".
struct ModulePart {
  std::string module;         // the tree's module, as the purge names it ("FIZO")
  std::string client_folder;  // as the archive spells it ("KL_005")
  std::vector<PlacedEntry> entries;
};

struct EntryPlan {
  std::size_t contents_index = 0;   // sadrzaj.txt
  std::size_t record_index = 0;     // klijent.dbf
  std::vector<ModulePart> modules;  // in the order the purge visits them
};

struct EntryCheck {
  std::optional<EntryPlan> plan;
  std::string refusal;  // Windows-1250, when there is no plan
};

// Places every entry of an archive of client `client`: sadrzaj.txt and klijent.dbf once
// each, everything else under "MODULE/KL_nnn/" of one of the thirteen modules (any case
// of their names) and that client; refused for any other name, a name with a hazard, a
// case twin or duplicate, a name both a file and a folder, a name Windows cannot hold,
// and a link or special entry.
EntryCheck place_entries(const std::vector<zip::Entry>& entries, long long client);

// Whether Windows can hold `component` as a file or folder name: none of < > : " | ? *
// or a byte below 32, no blank or dot at its end, not a device name (CON, PRN, AUX, NUL,
// COM1-9, LPT1-9, with or without an extension), at most 255 UTF-16 units.
bool windows_can_hold(std::string_view component);

// Why sadrzaj.txt disagrees with the entries: a file listed that is absent or whose size
// or CRC differs, a file entry not listed. Empty when they agree.
std::string contents_disagreement(const archive_format::Contents& contents,
                                  const std::vector<zip::Entry>& entries, const EntryPlan& plan);

// An entry's name as the log and the terminal show it (Windows-1250).
std::string shown_entry(const zip::Entry& entry);

}  // namespace delvoka
