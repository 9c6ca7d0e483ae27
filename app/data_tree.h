// The data folder beside the program as the folder removal reaches it: opened through
// descriptors, each name found without regard to case but never among twins, and only
// when it is the very folder the client table was opened in.
#pragma once

#include <map>
#include <optional>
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

  // Why no purge may work in this tree, as the text for the log and the operator; empty
  // when it may. The tool deletes folders for the clients of the table it has open, so
  // DATA must be the folder that table was opened in (by its identity at the open, not
  // by a path that may lead to another tree by now), and the table there must still be
  // the open one. A DATA that cannot be told from a twin is no refusal: each client
  // then keeps everything and its log lines say why.
  std::string refusal() const;

  // DATA itself, or nullptr when it could not be opened.
  os::FolderHandle* data_folder() { return data_.get(); }

 private:
  os::WinCode failure_ = os::code::ok;
  std::optional<os::FileId> found_;  // the DATA the program's folder holds, if one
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
  const DataTree& tree() const { return tree_; }

 private:
  DataTree tree_;
};

// The tree the removals and archives work in: the purge run's, or one for this call alone.
template <class Work>
auto in_data_tree(Work work) {
  if (DataTree* tree = RemovalRun::current()) return work(*tree);
  DataTree own;
  return work(own);
}

}  // namespace delvoka
