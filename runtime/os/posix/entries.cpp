/*
 * Turns stat data into the runtime's directory entries. list_folder opens the folder without
 * following a link, stats each entry relative to that descriptor without following links, and
 * sorts the result; describe_entry does the same for one path through lstat. Every entry is built
 * by entry_from, which takes its attributes from attributes_of.
 */
#include "runtime/os/posix/entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>

#include "runtime/os/listing_order.h"

namespace os::posix {

DirEntry entry_from(const struct stat& info, const std::string& name) {
  DirEntry entry;
  entry.name = name;
  entry.attributes = attributes_of(info, name);
  // Only a regular file reports a size; folders, links and devices show 0.
  entry.size = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
  // The same time is kept twice: as broken-down local time to the millisecond, and as exact
  // seconds and nanoseconds.
  entry.modified = to_local(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
  entry.modified_exact = FileTime{info.st_mtim.tv_sec, static_cast<std::uint32_t>(info.st_mtim.tv_nsec)};
  return entry;
}

FileId id_of(const struct stat& info) {
  return FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

bool is_readonly_entry(const struct stat& info) {
  // A link never counts as read-only, whatever its mode bits; any other entry does when it has no
  // write bit for owner, group or others.
  return !S_ISLNK(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

unsigned attributes_of(const struct stat& info, const std::string& name) {
  unsigned attributes = 0;
  if (is_readonly_entry(info)) attributes |= attr_readonly;
  // Dot-names are hidden, but "." and ".." are not, so a listing that keeps them shows them as
  // plain folders.
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") attributes |= attr_hidden;
  if (S_ISLNK(info.st_mode)) {
    attributes |= attr_link;
  } else if (S_ISDIR(info.st_mode)) {
    attributes |= attr_directory;
  } else if (S_ISREG(info.st_mode)) {
    attributes |= attr_archive;
  } else {
    attributes |= attr_system;
  }
  // No path of the system can address a name holding its own separator.
  if (name.find('\\') != std::string::npos) attributes |= attr_system;
  return attributes;
}

LocalDateTime to_local(std::int64_t seconds, long nanoseconds) {
  std::time_t when = static_cast<std::time_t>(seconds);
  std::tm parts{};
  localtime_r(&when, &parts);
  return LocalDateTime{parts.tm_year + 1900,
                       parts.tm_mon + 1,
                       parts.tm_mday,
                       parts.tm_hour,
                       parts.tm_min,
                       parts.tm_sec,
                       static_cast<int>(nanoseconds / 1000000)};
}

Result<std::vector<DirEntry>> list_folder(const std::string& spelled) {
  using Listing = Result<std::vector<DirEntry>>;
  auto found = existing_path(spelled);
  if (!found.ok()) return Listing::failure(found.code());
  // O_NOFOLLOW: a listing never reaches a folder through a link.
  int folder = open(found->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // Under O_NOFOLLOW, a link where the folder was expected fails with ELOOP and is reported as
  // code::directory.
  if (folder < 0) return Listing::failure(errno == ELOOP ? code::directory : from_errno(errno));
  OpenDir dir(fdopendir(folder));
  if (!dir) {
    // fdopendir failed and did not take the descriptor, so it is closed here.
    close(folder);
    return Listing::failure(from_errno(errno));
  }
  std::vector<DirEntry> entries;
  while (const dirent* found = readdir(dir.get())) {
    struct stat info {};
    // An entry that can no longer be stat'ed, such as one removed after readdir named it, is left
    // out instead of failing the listing; "." and ".." are kept.
    if (fstatat(folder, found->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    entries.push_back(entry_from(info, found->d_name));
  }
  sort_as_listed(entries);
  return entries;
}

Result<DirEntry> describe_entry(const std::string& spelled) {
  auto found = existing_path(spelled);
  if (!found.ok()) return Result<DirEntry>::failure(found.code());
  struct stat info {};
  if (lstat(found->c_str(), &info) != 0) return Result<DirEntry>::failure(from_errno(errno));
  return entry_from(info, last_component(found.value()));
}

}  // namespace os::posix
