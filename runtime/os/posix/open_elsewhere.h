// Whether other processes hold a file or folder open: Windows refuses to delete, or to
// open exclusively, a file another program has open, and to remove a folder another
// program has open or works in; Linux does neither, so the layer asks.
#pragma once

#include "runtime/os/posix/posix_internal.h"

namespace os::posix {

// Whether a process other than this one has the file or folder open (in any of its
// threads), the file mapped into its memory, or the folder as a thread's current
// directory, found through /proc. Processes whose descriptors cannot be read are not
// seen.
bool open_in_other_process(const FileId& entry);

// Whether any other open of a regular file exists, in any process: `fd` is this
// process's only open of it (the share mode keeps its other opens out). Asks the kernel
// where it can answer, /proc otherwise.
bool open_elsewhere(int fd, const FileId& file);
// The same for a regular file at a resolved path that this process does not hold open,
// or at a name relative to an open folder.
bool open_elsewhere(const std::string& path, const FileId& file);
bool open_elsewhere_at(int folder, const std::string& name, const FileId& file);

// A walk through folders begins: the next census is taken anew, whatever its age.
void start_census_afresh();
// Remembers that a folder was just listed: it is being emptied, so the deletions and
// removals in it may share one census of open entries (taken at most every half second)
// instead of one look through /proc each.
void note_folder_listed(const FileId& folder);
// As open_in_other_process for an entry of `folder` (or, for a folder being removed,
// the folder itself); when `folder` was listed recently, the shared census answers when
// it saw the entry open nowhere.
bool open_elsewhere_in_listed_folder(const FileId& folder, const FileId& entry);

}  // namespace os::posix
