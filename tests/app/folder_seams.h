// Open folders that pass every call on to the real ones, for tests that make one folder
// of a real tree look otherwise than it is: lying on another mount, or too big to list
// in the memory left.
#pragma once

#include <functional>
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
};

class SeamFolder final : public os::FolderHandle {
 public:
  SeamFolder(os::Folder real, std::string where, const FolderChanges& changes)
      : real_(std::move(real)), where_(std::move(where)), changes_(changes) {}

  static os::Result<os::Folder> wrap(os::Result<os::Folder> opened, const std::string& where,
                                     const FolderChanges& changes) {
    if (!opened.ok()) return opened;
    return os::Folder(std::make_unique<SeamFolder>(std::move(opened.value()), where, changes));
  }

  os::Result<std::vector<os::DirEntry>> list() override {
    if (changes_.before_listing) changes_.before_listing(where_);
    return real_->list();
  }
  os::Result<std::string> find(const std::string& spelled) override { return real_->find(spelled); }
  os::Result<os::DirEntry> describe(const std::string& name) override { return real_->describe(name); }
  os::Result<os::Folder> open_folder(const std::string& name) override {
    return wrap(real_->open_folder(name), where_.empty() ? name : where_ + "/" + name, changes_);
  }
  os::WinCode delete_entry(const std::string& name) override { return real_->delete_entry(name); }
  os::WinCode remove_folder(const std::string& name, const os::FolderHandle& emptied) override {
    return real_->remove_folder(name, static_cast<const SeamFolder&>(emptied).real());
  }
  os::Result<bool> held_by_another_program(const std::string& name) override {
    return real_->held_by_another_program(name);
  }
  os::FileId id() const override { return real_->id(); }
  os::MountId mount() const override {
    return changes_.mount ? changes_.mount(where_, real_->mount()) : real_->mount();
  }
  const os::FolderHandle& real() const { return *real_; }

 private:
  os::Folder real_;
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
