// The data folder beside the program as the folder removal reaches it: opened through
// descriptors, each name found without regard to case but never among twins, and only
// when it is the very folder the client table was opened in.
#pragma once

#include <map>
#include <string>

#include "runtime/os/os.h"

namespace delvoka {

class DataTree {
 public:
  // Opens the program folder's DATA. A name with a case twin, or a DATA that is not the
  // folder of the client table (under the current directory), is refused with 123: two
  // spellings that reach two folders would purge one tree's folders for another tree's
  // clients.
  DataTree();
  DataTree(const DataTree&) = delete;
  DataTree& operator=(const DataTree&) = delete;

  // The module folder `name`, opened once and kept: 3 when it (or DATA) is missing, 123
  // when it cannot be told from a twin.
  os::Result<os::FolderHandle*> module(const std::string& name);

 private:
  os::WinCode failure_ = os::code::ok;
  os::Folder data_;
  std::map<std::string, os::Result<os::Folder>> modules_;
};

// The folder names a purge run meets are resolved once per run: while a RemovalRun
// lives, the folder removal works in its DataTree; without one, each removal opens a
// DataTree of its own.
class RemovalRun {
 public:
  RemovalRun();
  ~RemovalRun();
  RemovalRun(const RemovalRun&) = delete;
  RemovalRun& operator=(const RemovalRun&) = delete;

  // The run's tree, or nullptr when no run is in progress.
  static DataTree* current();

 private:
  DataTree tree_;
};

}  // namespace delvoka
