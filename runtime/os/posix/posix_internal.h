// Pieces of the POSIX platform shared between its source files. Nothing outside
// runtime/os/posix includes this header.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/os/folded_lookup.h"
#include "runtime/os/os.h"

namespace os::posix {

// The one translation of errno into Windows codes. Codes that depend on context
// (2 against 3, the missing-parent rule) are decided by the caller.
WinCode from_errno(int error);

// An open folder listing, closed when it goes out of scope.
struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using OpenDir = std::unique_ptr<DIR, DirCloser>;

// The names of an open listing, one a call, for find_folded.
inline NextName next_name_of(DIR* dir) {
  return [dir]() -> std::optional<std::string_view> {
    const dirent* entry = readdir(dir);
    if (entry == nullptr) return std::nullopt;
    return std::string_view(entry->d_name);
  };
}

// Where a spelled path leads. "\" and "/" separate; a component matches exactly, or
// else the one entry equal to it with ASCII letters folded.
struct ResolvedPath {
  std::string path;        // the file system's spelling; the last component keeps the
                           // caller's spelling when it does not exist
  WinCode missing = 0;     // 0 the entry exists; 2 only the last component is missing;
                           // 3 a folder above it is missing or is not a folder
  bool described = false;  // info holds the entry's own lstat data
  struct stat info {};
};

// Fails only when a component is ambiguous (two entries equal after folding) or the
// path cannot be examined.
Result<ResolvedPath> resolve_path(const std::string& spelled);

// The file system's spelling of an entry that must exist; 2 or 3 when it does not.
Result<std::string> existing_path(const std::string& spelled);
// The same with the entry's own lstat data (described is always true).
Result<ResolvedPath> existing_entry(const std::string& spelled);

// The parent folder of a resolved path ("." for a bare name).
std::string parent_of(const std::string& path);
std::string last_component(const std::string& path);

// A listing's entry from its own lstat data and name.
DirEntry entry_from(const struct stat& info, const std::string& name);

// Attribute bits of an entry from its own lstat data and name.
unsigned attributes_of(const struct stat& info, const std::string& name);
bool is_readonly_entry(const struct stat& info);

// The identity of an entry from its stat data.
FileId id_of(const struct stat& info);

LocalDateTime to_local(std::int64_t seconds, long nanoseconds);

// The reserved byte that carries an open's share mode. It lies far beyond every lock
// scheme's ranges (the highest, scheme 5, ends near 0x7F00000100000000), so record
// and file locks never meet it.
inline constexpr std::uint64_t share_mode_byte = 0x7FFFFFFFFFFFFFFEull;

}  // namespace os::posix
