// The file copy behind the shell's copy, the same on every platform: all or nothing, and
// never over a target that another program has open. Each platform brings its own way of
// putting a new file in a file's place in one step.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "runtime/os/os.h"

namespace os {

// A platform's replacement: writes the whole of `source` into a new file beside `target`,
// on the disk, and puts it in the target's place in one step, so that a crash leaves either
// the old file or the new one. `held` is the copy's exclusive open of the target (none when
// there is no target yet); it keeps every other open out until the new file is in place,
// and goes earlier only where the call that puts it there must open the target itself. On
// a failure the target is as it was and nothing of the new file is left.
using Replace = std::function<WinCode(FileHandle& source, const std::string& target, File held)>;

// Platform::copy_file, and with `unchanged_from` Platform::copy_file_if_unchanged, through
// `platform` (the one whose copy it is): the source is opened shared, missing folders
// above the target are made, an existing target is held exclusively (refused while
// another program has it open), compared when asked, and only then replaced.
WinCode copy_over(Platform& platform, const std::string& source, const std::string& target,
                  const std::string* unchanged_from, const Replace& replace);

// Hands the whole of `source` to `put` from its start, a piece at a time; the first
// failure of either.
WinCode copy_contents(FileHandle& source,
                      const std::function<WinCode(const char* bytes, std::size_t n)>& put);

}  // namespace os
