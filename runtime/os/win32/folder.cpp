#include "runtime/os/win32/folder.h"

#include <winternl.h>

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "runtime/os/folded_lookup.h"
#include "runtime/os/listing_order.h"

namespace os::win32 {

namespace {

constexpr ACCESS_MASK folder_access = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;

bool is_link(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool is_folder(DWORD attributes) {
  return !is_link(attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
bool is_dot_entry(const std::wstring& name) { return name == L"." || name == L".."; }

class Win32Folder final : public FolderHandle {
 public:
  Win32Folder(Handle handle, FileId id) : handle_(std::move(handle)), id_(id) {}

  Result<std::vector<DirEntry>> list() override {
    WinCode failure = refresh();
    if (failure != code::ok) return Result<std::vector<DirEntry>>::failure(failure);
    std::vector<DirEntry> entries;
    for (const auto& entry : listed_) {
      if (!is_dot_entry(entry.name)) entries.push_back(described(entry));
    }
    sort_as_listed(entries);
    return entries;
  }

  Result<std::string> find(const std::string& spelled) override {
    WinCode failure = refresh();
    if (failure != code::ok) return Result<std::string>::failure(failure);
    std::size_t at = 0;
    std::string name;
    return find_folded(spelled, [&]() -> std::optional<std::string_view> {
      while (at < listed_.size() && is_dot_entry(listed_[at].name)) ++at;
      if (at == listed_.size()) return std::nullopt;
      name = system_text(listed_[at++].name);
      return name;
    });
  }

  Result<DirEntry> describe(const std::string& name) override {
    auto entry = look_up(name, true);
    if (!entry.ok()) return Result<DirEntry>::failure(entry.code());
    return described(entry.value());
  }

  Result<Folder> open_folder(const std::string& name) override {
    auto entry = look_up(name, false);
    if (!entry.ok()) return Result<Folder>::failure(entry.code());
    if (!is_folder(entry->attributes)) return Result<Folder>::failure(code::directory);
    auto opened = open_entry(name, folder_access, FILE_DIRECTORY_FILE);
    if (!opened.ok()) return Result<Folder>::failure(opened.code());
    if (!is_folder(opened->listed.attributes)) return Result<Folder>::failure(code::directory);
    auto id = handle_id(opened->handle.get());
    if (!id.ok()) return Result<Folder>::failure(id.code());
    return Folder(std::make_unique<Win32Folder>(std::move(opened->handle), id.value()));
  }

  WinCode delete_entry(const std::string& name) override {
    // Refused before anything is opened, from what the folder lists: Wine running as
    // root would let a read-only file go.
    auto entry = look_up(name, false);
    if (!entry.ok()) return entry.code();
    if (refuses_deletion(entry->attributes)) return code::access_denied;
    auto opened = open_entry(name, DELETE | FILE_READ_ATTRIBUTES, 0);
    if (!opened.ok()) return opened.code();
    if (refuses_deletion(opened->listed.attributes)) return code::access_denied;
    WinCode deleted = delete_through(opened->handle.get());
    opened->handle.reset();
    return deleted == code::ok ? still_there(opened->listed) : deleted;
  }

  Result<bool> held_by_another_program(const std::string& name) override {
    auto entry = look_up(name, false);
    if (!entry.ok()) return Result<bool>::failure(entry.code());
    // The access a deletion asks for, sharing nothing: any other open with data or
    // delete access refuses it, as it would refuse the deletion.
    auto opened = open_relative(handle_.get(), entry->name, DELETE | FILE_READ_ATTRIBUTES, 0, 0);
    if (opened.ok()) return false;
    if (opened.code() == code::sharing_violation) return true;
    return Result<bool>::failure(opened.code());
  }

  WinCode remove_folder(const std::string& name, const FolderHandle& emptied) override {
    auto opened = open_entry(name, DELETE | folder_access, FILE_DIRECTORY_FILE);
    if (!opened.ok()) return opened.code();
    const DWORD attributes = opened->listed.attributes;
    auto id = handle_id(opened->handle.get());
    if (!id.ok()) return id.code();
    if (!is_folder(attributes) || !(id.value() == emptied.id())) return code::access_denied;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return code::access_denied;
    // Windows refuses a folder that still holds entries; Wine may accept it and then
    // quietly keep it, so the folder is read once more through the handle first.
    auto inside = read_folder(opened->handle.get());
    if (!inside.ok()) return inside.code();
    if (std::any_of(inside->begin(), inside->end(),
                    [](const ListedEntry& e) { return !is_dot_entry(e.name); }))
      return code::dir_not_empty;
    return delete_through(opened->handle.get());
  }

  FileId id() const override { return id_; }

 private:
  struct OpenedEntry {
    Handle handle;
    ListedEntry listed;
  };

  static bool refuses_deletion(DWORD attributes) {
    return is_folder(attributes) || (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  }

  static DirEntry described(const ListedEntry& entry) {
    return entry_from(entry.name, entry.attributes, entry.size, entry.modified);
  }

  WinCode refresh() {
    auto read = read_folder(handle_.get());
    if (!read.ok()) return read.code();
    listed_ = std::move(read.value());
    by_name_.clear();
    for (std::size_t i = 0; i < listed_.size(); ++i) by_name_.emplace(listed_[i].name, i);
    return code::ok;
  }

  // The entry `name` as this folder's listing shows it: the last listing when it holds
  // the name and `fresh` is not asked, otherwise a new one. 123 for a name that cannot
  // reach a file (no system text of a listed name, or holding a separator or a
  // wildcard), 2 when there is none.
  Result<ListedEntry> look_up(const std::string& name, bool fresh) {
    const std::optional<std::wstring> given = system_name(name);
    if (!given || !is_valid_entry_name(*given)) return Result<ListedEntry>::failure(code::invalid_name);
    const std::wstring& wide = *given;
    auto found = by_name_.find(wide);
    if (fresh || found == by_name_.end()) {
      WinCode failure = refresh();
      if (failure != code::ok) return Result<ListedEntry>::failure(failure);
      found = by_name_.find(wide);
    }
    if (found == by_name_.end()) return Result<ListedEntry>::failure(code::file_not_found);
    return listed_[found->second];
  }

  // Opens the entry `name` and makes sure the open reached the entry the listing shows,
  // itself: the same file, a link as a link, and by the system's own account this
  // folder's entry of that name. Where they differ the entry changed since it was
  // listed, so the listing is read again once; where they still differ the system
  // followed a link it was told not to (Wine follows every link, and shows a Unix link
  // to a file as the file itself), and the entry is refused (5) rather than what lies
  // behind it touched.
  Result<OpenedEntry> open_entry(const std::string& name, ACCESS_MASK access, ULONG options) {
    for (bool fresh : {false, true}) {
      auto entry = look_up(name, fresh);
      if (!entry.ok()) return Result<OpenedEntry>::failure(entry.code());
      auto opened = open_relative(handle_.get(), entry->name, access, options);
      if (!opened.ok()) return Result<OpenedEntry>::failure(opened.code());
      if (reached_itself(opened->get(), entry.value()))
        return OpenedEntry{std::move(opened.value()), std::move(entry.value())};
    }
    return Result<OpenedEntry>::failure(code::access_denied);
  }

  // Where a deletion takes effect only when the last handle closes (without the
  // immediate form: older systems, some file systems, Wine), the file stays while
  // another program keeps it open; Wine also quietly keeps it when the path it was
  // opened under leads elsewhere by then. Only a file that is gone counts as deleted.
  WinCode still_there(const ListedEntry& entry) {
    auto again = open_relative(handle_.get(), entry.name, FILE_READ_ATTRIBUTES, 0);
    if (!again.ok()) return code::ok;  // gone, or waiting for its last handle to close
    auto id = handle_id(again->get());
    return id.ok() && id->inode == entry.index ? code::sharing_violation : code::ok;
  }

  bool reached_itself(HANDLE opened, const ListedEntry& entry) const {
    DWORD attributes = 0;
    if (!handle_attributes(opened, attributes) || is_link(attributes) != is_link(entry.attributes))
      return false;
    if (entry.index != 0) {
      auto id = handle_id(opened);
      if (!id.ok() || id->inode != entry.index) return false;
    }
    return is_entry_of(opened, handle_.get(), entry.name);
  }

  Handle handle_;
  FileId id_;
  std::vector<ListedEntry> listed_;
  std::unordered_map<std::wstring, std::size_t> by_name_;  // where each name stands in listed_
};

}  // namespace

Result<Folder> open_folder_at(const std::string& spelled) {
  auto path = system_path(spelled);
  if (!path.ok()) return Result<Folder>::failure(path.code());
  const DWORD own = GetFileAttributesW(path->c_str());
  if (own == INVALID_FILE_ATTRIBUTES) return Result<Folder>::failure(last_error());
  if (!is_folder(own)) return Result<Folder>::failure(code::directory);
  Handle handle(CreateFileW(path->c_str(), folder_access | SYNCHRONIZE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle.valid()) return Result<Folder>::failure(last_error());
  DWORD attributes = 0;
  if (!handle_attributes(handle.get(), attributes)) return Result<Folder>::failure(last_error());
  if (!is_folder(attributes)) return Result<Folder>::failure(code::directory);
  auto id = handle_id(handle.get());
  if (!id.ok()) return Result<Folder>::failure(id.code());
  return Folder(std::make_unique<Win32Folder>(std::move(handle), id.value()));
}

}  // namespace os::win32
