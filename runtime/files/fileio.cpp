/*
 * Implements the system's file functions over os::platform(). Handles are small integers mapped to
 * open files, each with its own position, which FSEEK moves and FWRITE advances. Every operation
 * records its OS code in the single last_error that FERROR returns, so FERROR reflects only the
 * most recent call. Open modes are split into access, sharing and disposition. FILE and DIRECTORY
 * share the folder and mask split and the case-insensitive wildcard matching, and both skip
 * entries by their attributes.
 */
#include "runtime/files/fileio.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "runtime/text/ascii.h"
#include "runtime/values/settings.h"

namespace rt {

namespace {

struct OpenFile {
  os::File file;
  std::uint64_t position = 0;
};

int last_error = 0;
std::map<int, OpenFile>& handles() {
  static std::map<int, OpenFile> table;
  return table;
}

// Takes the lowest free number from 1 upward, so with 1, 2 and 4 open, the next file gets 3.
// Handle 0 is never given out.
int register_handle(os::File file) {
  int handle = 1;
  while (handles().count(handle) != 0) ++handle;
  handles()[handle] = OpenFile{std::move(file), 0};
  return handle;
}

OpenFile* find_handle(int handle) {
  auto found = handles().find(handle);
  return found == handles().end() ? nullptr : &found->second;
}

// Matches with backtracking: '?' takes one character and '*' takes any run. On a mismatch after a
// '*', the star absorbs one more character and matching resumes. For 'a*c' on 'abbc', 'c' fails
// against each 'b' until the star has taken "bb". Stars left at the end are skipped, so 'ab*'
// matches 'ab'.
bool glob(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || ascii_upper(pattern[p]) == ascii_upper(name[n]))) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// With no separator the folder is '.', and a separator at position 0 keeps the root, so '/x.txt'
// gives folder '/' and mask 'x.txt'. A trailing separator leaves an empty mask.
void split_pattern(std::string_view pattern, std::string& folder, std::string& mask) {
  const auto cut = pattern.find_last_of("\\/");
  if (cut == std::string_view::npos) {
    folder = ".";
    mask = std::string(pattern);
  } else {
    folder = std::string(pattern.substr(0, cut == 0 ? 1 : cut));
    mask = std::string(pattern.substr(cut + 1));
  }
}

// Any low-two-bit value other than fo::write or fo::read_write opens for reading.
os::Access access_of(int mode) {
  switch (mode & 0x03) {
    case fo::write:
      return os::Access::write;
    case fo::read_write:
      return os::Access::read_write;
    default:
      return os::Access::read;
  }
}

// Windows offers partial sharing too; the system only ever asks for "others may read
// and write" or for no sharing, so every partial mode counts as no sharing.
os::Share share_of(int mode) {
  const int sharing = mode & 0x70;
  return (sharing == fo::share_compat || sharing == fo::deny_none) ? os::Share::shared : os::Share::exclusive;
}

// exclusive_create wins over truncate when both come with create; without create, truncate only
// empties a file that already exists.
os::Disposition disposition_of(int mode) {
  const bool create = (mode & fo::create) != 0;
  if (create && (mode & fo::exclusive_create) != 0) return os::Disposition::create_new;
  if (create && (mode & fo::truncate) != 0) return os::Disposition::create_always;
  if (create) return os::Disposition::open_always;
  if ((mode & fo::truncate) != 0) return os::Disposition::truncate_existing;
  return os::Disposition::open_existing;
}

// The OS code is recorded whether or not the open succeeds, so FERROR reflects this open either
// way.
int open_with(std::string_view name, os::Access access, os::Share share, os::Disposition disposition) {
  auto opened = os::platform().open_file(std::string(name), access, share, disposition);
  record_file_error(opened.code());
  if (!opened.ok()) return -1;
  return register_handle(std::move(opened.value()));
}

// Directories and hidden or system files never count as found, so FILE reports false for them.
bool counts_as_found(const os::DirEntry& entry) {
  return (entry.attributes & (os::attr_directory | os::attr_hidden | os::attr_system)) == 0;
}

// Folders searched for a bare name: the default folder, then the search path. Both
// are empty in this system, which leaves the current directory.
std::vector<std::string> search_folders() {
  std::vector<std::string> folders;
  const std::string preset = setting_text(set_id::default_folder);
  folders.push_back(preset.empty() ? "." : preset);
  // The path is split at semicolons and commas and empty parts are skipped, so 'a;;b,c' gives a, b
  // and c.
  std::string path = setting_text(set_id::path);
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find_first_of(";,", start);
    if (end == std::string::npos) end = path.size();
    if (end > start) folders.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return folders;
}

bool found_in(const std::string& folder, const std::string& mask) {
  // Without wildcards the entry is looked up directly; with them the folder is listed, and the
  // first acceptable match wins.
  if (mask.find_first_of("*?") == std::string::npos) {
    auto entry = os::platform().stat_entry(folder + "/" + mask);
    return entry.ok() && counts_as_found(entry.value());
  }
  auto listing = os::platform().list_dir(folder);
  if (!listing.ok()) return false;
  for (const auto& entry : listing.value()) {
    if (wildcard_match(mask, entry.name) && counts_as_found(entry)) return true;
  }
  return false;
}

// Letters match without regard to case, and unknown letters are ignored, so 'hd' and 'DH' both
// give hidden plus directory.
unsigned selection_bits(std::string_view selection) {
  unsigned bits = 0;
  for (char c : selection) {
    switch (ascii_upper(c)) {
      case 'H':
        bits |= os::attr_hidden;
        break;
      case 'S':
        bits |= os::attr_system;
        break;
      case 'D':
        bits |= os::attr_directory;
        break;
      case 'V':
        bits |= os::attr_volume;
        break;
      default:
        break;
    }
  }
  return bits;
}

std::string time_text(const os::LocalDateTime& when) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", when.hour, when.minute, when.second);
  return text;
}

}  // namespace

// already_exists and privilege_not_held are reported as access_denied; every other code is kept as
// given.
void record_file_error(os::WinCode code) {
  last_error = (code == os::code::already_exists || code == os::code::privilege_not_held)
                   ? static_cast<int>(os::code::access_denied)
                   : static_cast<int>(code);
}

int FERROR() { return last_error; }

// An entry passes when each of its hidden, system, directory or volume bits is named in the
// selection. A plain file always passes, and a hidden directory needs both 'H' and 'D'.
bool selected_by(const os::DirEntry& entry, std::string_view selection) {
  constexpr unsigned narrowing = os::attr_hidden | os::attr_system | os::attr_directory | os::attr_volume;
  return (entry.attributes & narrowing & ~selection_bits(selection)) == 0;
}

bool wildcard_match(std::string_view pattern, std::string_view name) {
  if (glob(pattern, name)) return true;
  // A trailing ".*" also matches names without any extension ("*.*" matches all).
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos)
    return glob(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

// A name with a separator is looked up only in its own folder, while a bare name is tried in each
// search folder in order. A name ending in a separator leaves an empty mask and gives false.
bool plain_file_exists(std::string_view name) {
  std::string folder, mask;
  split_pattern(name, folder, mask);
  if (mask.empty()) return false;
  if (name.find_first_of("\\/") != std::string_view::npos) return found_in(folder, mask);
  for (const auto& candidate : search_folders()) {
    if (found_in(candidate, mask)) return true;
  }
  return false;
}

bool FILE(std::string_view name) { return plain_file_exists(name); }

int FCREATE(std::string_view name, int /*attributes*/) {
  return open_with(name, os::Access::read_write, os::Share::exclusive, os::Disposition::create_always);
}

int FOPEN(std::string_view name, int mode) {
  return open_with(name, access_of(mode), share_of(mode), disposition_of(mode));
}

// Origin 1 counts from the current position, 2 from the end, and any other value from the start. A
// target before the start, or a failed size query, leaves the position unchanged and returns it.
// Targets past the end are accepted.
long long FSEEK(int handle, long long offset, int origin) {
  OpenFile* open = find_handle(handle);
  if (open == nullptr) {
    record_file_error(os::code::invalid_handle);
    return 0;
  }
  long long base = 0;
  if (origin == 1) {
    base = static_cast<long long>(open->position);
  } else if (origin == 2) {
    auto size = open->file->size();
    if (!size.ok()) {
      record_file_error(size.code());
      return static_cast<long long>(open->position);
    }
    base = static_cast<long long>(size.value());
  }
  if (base + offset < 0) {
    record_file_error(os::code::invalid_parameter);
    return static_cast<long long>(open->position);
  }
  open->position = static_cast<std::uint64_t>(base + offset);
  record_file_error(os::code::ok);
  return static_cast<long long>(open->position);
}

long long FWRITE(int handle, std::string_view text, long long count) {
  OpenFile* open = find_handle(handle);
  if (open == nullptr) {
    record_file_error(os::code::invalid_handle);
    return 0;
  }
  // A negative count writes nothing, and a count beyond the text is clipped to its length.
  const std::size_t wanted = count < 0 ? 0 : std::min(text.size(), static_cast<std::size_t>(count));
  auto written = open->file->write_at(open->position, text.data(), wanted);
  record_file_error(written.code());
  if (!written.ok()) return 0;
  // The position advances only by the bytes actually written.
  open->position += written.value();
  return static_cast<long long>(written.value());
}

long long FWRITE(int handle, std::string_view text) {
  return FWRITE(handle, text, static_cast<long long>(text.size()));
}

bool FCLOSE(int handle) {
  auto found = handles().find(handle);
  if (found == handles().end()) {
    record_file_error(os::code::invalid_handle);
    return false;
  }
  // Erasing the entry frees the number for reuse by the next open.
  handles().erase(found);
  record_file_error(os::code::ok);
  return true;
}

int FERASE(std::string_view name) {
  const os::WinCode code = os::platform().delete_file(std::string(name));
  record_file_error(code);
  return code == os::code::ok ? 0 : -1;
}

// Returns the recorded code itself, after the same remapping FERROR applies, rather than a success
// flag.
int DIRREMOVE(std::string_view folder) {
  record_file_error(os::platform().remove_dir(std::string(folder)));
  return FERROR();
}

std::vector<DirectoryEntry> DIRECTORY(std::string_view pattern, std::string_view selection) {
  std::string full(pattern);
  // An empty pattern, or one that ends in a separator or colon, gets '*.*' appended, so 'docs/'
  // lists the whole of docs.
  if (full.empty() || full.back() == '\\' || full.back() == '/' || full.back() == ':') full += "*.*";
  std::string folder, mask;
  split_pattern(full, folder, mask);
  std::vector<DirectoryEntry> result;
  // If the listing fails, the result is empty and its OS code is left in FERROR.
  auto listing = os::platform().list_dir(folder);
  record_file_error(listing.code());
  if (!listing.ok()) return result;
  for (const auto& entry : listing.value()) {
    if (!wildcard_match(mask, entry.name) || !selected_by(entry, selection)) continue;
    result.push_back(DirectoryEntry{
        entry.name, entry.size, Date::from_ymd(entry.modified.year, entry.modified.month, entry.modified.day),
        time_text(entry.modified), os::attribute_letters(entry.attributes)});
  }
  return result;
}

}  // namespace rt
