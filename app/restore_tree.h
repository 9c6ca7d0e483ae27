// A client's folders as the restore writes them: each module's part of the archive
// extracted into a temporary folder of the module folder, created anew entry by entry
// relative to open folders, compared with the archive, and removed again when the
// restore cannot go on.
#pragma once

#include <string>

#include "app/restore_entries.h"
#include "runtime/os/os.h"
#include "runtime/zip/reader.h"

namespace delvoka {

// The temporary folder of a client folder ("KL_005.vracanje"): no client folder has a
// dot in its name, so none can be taken for it.
std::string temporary_folder_name(const std::string& client_folder);

// Extracts the module's part into the new folder `temporary` of `module`: folders first,
// then every file's bytes streamed from the archive (which stops at the declared size
// and checks the CRC), each file's time and read-only attribute set after its bytes and
// each folder's after its content. Empty when done; otherwise the reason (Windows-1250),
// with whatever was made left in place for remove_folder_tree_of to take.
std::string extract_part(const zip::ArchiveReader& archive, const ModulePart& part, os::FolderHandle& module,
                         const std::string& temporary);

// Whether the folder `name` of `module` holds exactly the module's part of the archive:
// the same folders and files (names exactly), every file of the same size and CRC-32.
bool folder_matches_part(const zip::ArchiveReader& archive, const ModulePart& part, os::FolderHandle& module,
                         const std::string& name);

// Removes the folder `name` of `parent` with everything in it, read-only entries too
// (their attribute taken away first), links as links. The first code that stopped it.
os::WinCode remove_folder_tree_of(os::FolderHandle& parent, const std::string& name);

}  // namespace delvoka
