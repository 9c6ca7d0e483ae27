// What an entry is, as the external attributes and extra fields say.
//
// The writer stores "made by MS-DOS" with the DOS attribute byte (read-only, folder) and
// the Unix mode in the high half, as Python's zipfile does on Windows and PKZip for Unix
// does: Info-ZIP's unzip takes the Unix mode when it agrees with the DOS bits, bsdtar
// and 7-Zip take the DOS bits. "Made by Unix" would make 7-Zip drop the DOS byte, and
// with it the read-only attribute on Windows.
//
// The reader trusts no single field: a link or device named by any of them (Unix file
// type in the high half, a reparse point or device bit, PKWARE's or ASi's Unix field)
// makes the entry one, whatever the host byte claims.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/zip/entry.h"
#include "runtime/zip/headers.h"

namespace zip {

// "Version made by" for an entry whose version needed is `version`.
std::uint16_t written_made_by(std::uint16_t version);
// External attributes of a file (0100644, or 0100444 and DOS read-only) or a folder
// (040755 and the DOS folder bit; 040555 and read-only).
std::uint32_t written_attributes(EntryKind kind, bool read_only);

struct EntryNature {
  EntryKind kind = EntryKind::file;
  bool read_only = false;
  std::optional<std::uint32_t> unix_mode;  // file type and permissions, when a field gives them
  std::string why;                         // for links and special entries: which field says so
};

// What the central directory header says an entry is; `folder_name` tells whether its
// name ends with "/".
EntryNature classify(const HeaderFields& central, const std::vector<ExtraField>& extras, bool folder_name);

}  // namespace zip
