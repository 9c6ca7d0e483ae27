#pragma once

#include "runtime/os/win32/win32_internal.h"

namespace os::win32 {

// Which file a path names, links followed.
Result<FileId> id_of(const std::string& spelled);
// The full path with every existing component spelled as the file system spells it;
// what does not exist keeps the caller's spelling.
Result<std::string> resolve_spelling(const std::string& spelled);

}  // namespace os::win32
