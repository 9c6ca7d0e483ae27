// Open folders that pass every call on to the real ones, for tests that make one folder
// of a real tree look otherwise than it is: lying on another mount, or too big to list
// in the memory left.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/os/os.h"
#include "tests/app/app_fixture.h"

namespace app_testing {

// What a test changes, given where the folder lies: its names from the folder opened
// by path, separated by "/" ("" for that folder itself).
struct FolderChanges {
  // The mount the folder seems to lie on.
  std::function<os::MountId(const std::string& where, const os::MountId& real)> mount;
  // Runs before the folder is listed; may throw.
  std::function<void(const std::string& where)> before_listing;
  // May change what the folder lists.
  std::function<void(const std::string& where, std::vector<os::DirEntry>& listed)> after_listing;
  // The answer of the folder's removal of its subfolder `name` instead of the real one's,
  // or nothing to remove it for real.
  std::function<std::optional<os::WinCode>(const std::string& where, const std::string& name)> remove_folder;
  // The answer of whether another program holds the entry `name`, or nothing to ask.
  std::function<std::optional<os::Result<bool>>(const std::string& where, const std::string& name)> held;
  // The code an open of the file `name` for reading fails with instead, or nothing to open it.
  std::function<std::optional<os::WinCode>(const std::string& where, const std::string& name)>
      open_for_reading;
};

class SeamFolder final : public os::FolderWrapper {
 public:
  SeamFolder(os::Folder real, std::string where, const FolderChanges& changes)
      : os::FolderWrapper(std::move(real)), where_(std::move(where)), changes_(changes) {}

  static os::Result<os::Folder> wrap(os::Result<os::Folder> opened, const std::string& where,
                                     const FolderChanges& changes) {
    if (!opened.ok()) return opened;
    return os::Folder(std::make_unique<SeamFolder>(std::move(opened.value()), where, changes));
  }

  os::Result<std::vector<os::DirEntry>> list() override {
    if (changes_.before_listing) changes_.before_listing(where_);
    auto listed = target().list();
    if (listed.ok() && changes_.after_listing) changes_.after_listing(where_, listed.value());
    return listed;
  }
  os::WinCode remove_folder(const std::string& name, const os::FolderHandle& emptied) override {
    if (changes_.remove_folder) {
      if (const std::optional<os::WinCode> answer = changes_.remove_folder(where_, name)) return *answer;
    }
    return target().remove_folder(name, emptied);
  }
  os::Result<bool> held_by_another_program(const std::string& name) override {
    if (changes_.held) {
      if (std::optional<os::Result<bool>> answer = changes_.held(where_, name)) return *answer;
    }
    return target().held_by_another_program(name);
  }
  os::Result<os::Folder> open_folder(const std::string& name) override {
    return wrap(target().open_folder(name), where_.empty() ? name : where_ + "/" + name, changes_);
  }
  os::Result<os::File> open_entry_for_reading(const std::string& name) override {
    if (changes_.open_for_reading) {
      if (const std::optional<os::WinCode> refused = changes_.open_for_reading(where_, name))
        return os::Result<os::File>::failure(*refused);
    }
    return target().open_entry_for_reading(name);
  }
  os::MountId mount() const override {
    const os::MountId real = os::FolderWrapper::mount();
    return changes_.mount ? changes_.mount(where_, real) : real;
  }

 private:
  std::string where_;
  const FolderChanges& changes_;
};

// The data tree fixture's platform, whose open folders are seam folders.
class FolderSeamPlatform : public FixedClockPlatform {
 public:
  FolderChanges changes;
  os::Result<os::Folder> open_folder(const std::string& path) override {
    return SeamFolder::wrap(FixedClockPlatform::open_folder(path), "", changes);
  }
};

}  // namespace app_testing
