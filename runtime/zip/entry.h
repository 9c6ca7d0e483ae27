// An archive entry as the writer's caller describes it and as the reader finds it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/os/os.h"

namespace zip {

enum class EntryKind {
  file,
  folder,
  link,     // a symbolic link, junction or other reparse point: never written
  special,  // a device, FIFO, socket, or attributes that contradict the name: never written
};

struct EntryTime {
  // The DOS date and time fields: local time, to two seconds, 1980 to 2107.
  os::LocalDateTime local;
  // The extended timestamp (UTC seconds since 1970), which keeps the exact second. The
  // writer stores it when given and it fits its signed 32-bit field.
  std::optional<std::int64_t> unix_seconds;
};

// What the writer's caller says of an entry.
struct EntryInfo {
  // UTF-8 path inside the archive, components separated by "/", without a trailing "/"
  // (the writer adds it to folders).
  std::string name;
  EntryKind kind = EntryKind::file;  // file or folder
  EntryTime modified;
  bool read_only = false;
};

// One entry of a written and verified archive: what the caller said of it, and the bytes
// the archive holds for it (its size and their CRC-32), as read back.
struct ManifestEntry {
  EntryInfo info;
  std::uint64_t size = 0;
  std::uint32_t crc32 = 0;
};
using Manifest = std::vector<ManifestEntry>;

}  // namespace zip
