/*
 * Opens the program folder's DATA through descriptors and accepts it only when its identity
 * matches the folder the client table was opened in. Module folders below it are opened on first
 * request and cached by name, failures included. While a RemovalRun lives, its tree is published
 * through a file-local pointer so that in_data_tree reuses it for every removal of the run. The
 * pointer is cleared when the run is destroyed.
 */
#include "app/data_tree.h"

#include "app/client_table.h"
#include "app/texts.h"

namespace delvoka {

namespace {

DataTree* running = nullptr;

// A missing folder above the client folder is "path not found", as Windows names it.
os::WinCode above_client(os::WinCode code) {
  // Maps file-not-found to path-not-found, so a missing DATA or module folder reports the "path
  // not found" code.
  return code == os::code::file_not_found ? os::code::path_not_found : code;
}

os::Result<os::Folder> open_strictly(os::FolderHandle& parent, const std::string& spelled) {
  auto name = parent.find(spelled);
  if (!name.ok()) return os::Result<os::Folder>::failure(above_client(name.code()));
  auto folder = parent.open_folder(name.value());
  if (!folder.ok()) return os::Result<os::Folder>::failure(above_client(folder.code()));
  return folder;
}

}  // namespace

DataTree::DataTree() {
  auto program = os::platform().open_folder(program_folder());
  if (!program.ok()) {
    failure_ = above_client(program.code());
    return;
  }
  auto data = open_strictly(*program.value(), "DATA");
  if (!data.ok()) {
    failure_ = data.code();
    return;
  }
  found_ = data.value()->id();
  auto table_folder = os::platform().file_id(data_folder_for_work);
  // found_ is already set here, so a DATA that differs from the table's folder is refused in
  // refusal(). A DATA that is never found stays unrefused.
  if (!table_folder.ok() || table_folder.value() != data.value()->id()) {
    failure_ = os::code::invalid_name;
    return;
  }
  data_ = std::move(data.value());
}

os::Result<os::FolderHandle*> DataTree::module(const std::string& name) {
  using Found = os::Result<os::FolderHandle*>;
  if (!data_) return Found::failure(failure_);
  auto known = modules_.find(name);
  // A failed open is cached as well, so later calls return the same code without opening the
  // folder again.
  if (known == modules_.end()) known = modules_.emplace(name, open_strictly(*data_, name)).first;
  if (!known->second.ok()) return Found::failure(known->second.code());
  return known->second.value().get();
}

std::string DataTree::refusal() const {
  // A DATA that could not be told from a twin has no found_ but has invalid_name; this case gives
  // no refusal.
  if (!found_ && failure_ == os::code::invalid_name) return std::string();
  const std::optional<os::FileId> table_folder = open_table_folder();
  if (!found_ || !table_folder || *found_ != *table_folder) return texts().tree_not_the_tables;
  if (!open_table_in_place()) return texts().table_not_the_open_one;
  return std::string();
}

RemovalRun::RemovalRun() { running = &tree_; }

RemovalRun::~RemovalRun() { running = nullptr; }

DataTree* RemovalRun::current() { return running; }

}  // namespace delvoka
