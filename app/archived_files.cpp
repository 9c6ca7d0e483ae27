/*
 * Indexes a manifest's file entries by name for size-and-second lookups.
 */
#include "app/archived_files.h"

namespace delvoka {

ArchivedFiles::ArchivedFiles(const zip::Manifest& manifest) {
  for (const zip::ManifestEntry& entry : manifest) {
    if (entry.info.kind != zip::EntryKind::file) continue;
    files_[entry.info.name] = Held{entry.size, entry.info.modified.unix_seconds};
  }
}

bool ArchivedFiles::holds(const std::string& entry, std::uint64_t size, std::int64_t modified_second) const {
  const auto found = files_.find(entry);
  // An entry whose second the archive did not keep never matches, since an empty optional equals
  // no second.
  return found != files_.end() && found->second.size == size && found->second.second == modified_second;
}

}  // namespace delvoka
