// What the other processes of the machine hold, as /proc shows it: the files and folders
// open through the descriptors of any of their threads, each thread's current directory,
// and the files mapped into their memory (a mapping holds its file as an open does, also
// once its descriptor is closed). Processes whose /proc entries this process may not
// read are passed.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "runtime/os/posix/posix_internal.h"

namespace os::posix {

struct FileIdHash {
  std::size_t operator()(const FileId& id) const {
    return std::hash<std::uint64_t>()(id.inode * 31 + id.device);
  }
};

class OthersOpenFiles {
 public:
  // Looks through every process but this one.
  static OthersOpenFiles take();

  // Whether any of them holds the entry.
  bool holds(const FileId& entry) const;

  // A mapping as a process's maps name it: the inode and the device of its file system,
  // which is the device stat gives on most file systems but not on all (each Btrfs
  // subvolume has one of its own, and the inodes of two subvolumes repeat each other).
  struct Mapping {
    FileId listed;
    long process = 0;
    std::uintmax_t start = 0, end = 0;
  };

 private:
  void look_at(int process_folder, long process);
  void add_mappings(int process_folder, long process);
  // Whether the mapping, of the entry's inode on another device, is of the entry: its
  // link in map_files leads to the file itself. Where that link cannot be followed
  // (without CAP_SYS_ADMIN or CAP_CHECKPOINT_RESTORE) it may be, and counts as held.
  static bool is_of(const Mapping& mapping, const FileId& entry);

  std::unordered_set<FileId, FileIdHash> open_;
  std::unordered_multimap<std::uint64_t, Mapping> mapped_;  // by inode
};

}  // namespace os::posix
