// The one order in which every platform lists a folder, so that the tool walks a tree
// the same way everywhere: by name with ASCII letters folded, as Windows enumerates
// NTFS folders; names that fold alike keep a fixed order among themselves.
#pragma once

#include <vector>

#include "runtime/os/os.h"

namespace os {

void sort_as_listed(std::vector<DirEntry>& entries);

}  // namespace os
