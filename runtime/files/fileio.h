// The tool's file and directory primitives. None of them shows a message or raises an
// error for a failing operating-system call: each reports through its result and the
// file error code (FERROR), which records 183 and 1314 as 5.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/os/os.h"
#include "runtime/values/value.h"

namespace rt {

// FOPEN open-mode bits.
namespace fo {
inline constexpr int read = 0x00, write = 0x01, read_write = 0x02;
inline constexpr int share_compat = 0x00, deny_all = 0x10, deny_write = 0x20, deny_read = 0x30,
                     deny_none = 0x40;
inline constexpr int create = 0x100, truncate = 0x200, exclusive_create = 0x400;
}  // namespace fo

struct DirectoryEntry {
  std::string name;
  std::uint64_t size = 0;
  Date date;
  std::string time;        // "hh:mm:ss", local time
  std::string attributes;  // letters in the order R H S A D V L
};

// True when an entry matches that is neither a folder, nor hidden, nor system. The
// last part of the name may hold the wildcards * and ?.
bool plain_file_exists(std::string_view name);
// The system's name for plain_file_exists (also the C library's name for a stream).
bool FILE(std::string_view name);
// Creates (or empties) a file for reading and writing, no sharing. A handle or -1.
int FCREATE(std::string_view name, int attributes = 0);
// Opens a file with an open mode (access, sharing, creation bits). A handle or -1.
int FOPEN(std::string_view name, int mode = 0);
// Moves the handle's position (origin 0 start, 1 current, 2 end); the new position.
long long FSEEK(int handle, long long offset, int origin = 0);
// Writes the first count bytes of text (all of it when count is larger).
long long FWRITE(int handle, std::string_view text, long long count);
long long FWRITE(int handle, std::string_view text);
bool FCLOSE(int handle);
// 0 on success, -1 on failure.
int FERASE(std::string_view name);
// 0 on success, otherwise the file error code.
int DIRREMOVE(std::string_view folder);
// Entries of a folder pattern, widened by the attribute selection letters H S D V.
std::vector<DirectoryEntry> DIRECTORY(std::string_view pattern, std::string_view selection = "");
// Whether DIRECTORY with the attribute selection letters lists the entry: entries that
// are hidden, system, folders or volume labels only when their letter was asked for.
bool selected_by(const os::DirEntry& entry, std::string_view selection);
// The file error code of the last primitive.
int FERROR();

// Windows wildcard match ("*.*" matches every name, with or without a dot; ASCII case
// is ignored).
bool wildcard_match(std::string_view pattern, std::string_view name);

// Records an operating-system outcome as the file error code.
void record_file_error(os::WinCode code);

}  // namespace rt
