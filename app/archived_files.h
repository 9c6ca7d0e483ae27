// The files a verified archive holds, as the removal of a client's folders asks for
// them: by entry name, with the size and the exact second of modification the archive
// keeps. A file is deleted only while it still is the file the archive holds.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "runtime/zip/entry.h"

namespace delvoka {

class ArchivedFiles {
 public:
  ArchivedFiles() = default;
  // Every file entry of the manifest; folders are not files to hold to.
  explicit ArchivedFiles(const zip::Manifest& manifest);

  // Whether the archive holds the file `entry` ("FIZO/KL_005/SUB/a.dbf") with this size
  // and this modification second. A file the archive does not know is never held.
  bool holds(const std::string& entry, std::uint64_t size, std::int64_t modified_second) const;

 private:
  struct Held {
    std::uint64_t size = 0;
    std::optional<std::int64_t> second;
  };
  std::map<std::string, Held> files_;
};

}  // namespace delvoka
