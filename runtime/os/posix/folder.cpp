// Folders worked on through their descriptors. Every entry is named relative to an open
// folder with *at() calls that never follow a link in the entry itself, so no name is
// resolved twice along a path: a folder renamed away, or replaced by a link, while the
// tool empties it cannot lead a deletion out of the tree.
#include "runtime/os/posix/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/os/listing_order.h"
#include "runtime/os/posix/open_elsewhere.h"
#include "runtime/text/ascii.h"

namespace os::posix {

namespace {

constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

Result<Folder> folder_from(int fd);

// A name that is one entry of a folder: not empty, not "." or "..", no separator.
bool single_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Spellings of a name that differ from it only in ASCII letter case; empty when there
// are more than `limit` (then a listing is cheaper than trying them).
std::vector<std::string> case_variants(const std::string& name, std::size_t limit) {
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (rt::ascii_upper(name[i]) != rt::ascii_lower(name[i])) letters.push_back(i);
  if (letters.size() >= 8 || (std::size_t{1} << letters.size()) > limit) return {};
  std::vector<std::string> variants;
  for (unsigned mask = 0; mask < (1u << letters.size()); ++mask) {
    std::string variant = name;
    for (std::size_t bit = 0; bit < letters.size(); ++bit) {
      char& c = variant[letters[bit]];
      c = (mask >> bit & 1u) != 0 ? rt::ascii_lower(c) : rt::ascii_upper(c);
    }
    variants.push_back(std::move(variant));
  }
  return variants;
}

// The mount an open folder lies on. The device alone does not tell a bind mount of a
// folder of the same file system, so the mount's own number counts too, where the
// kernel gives it (Linux 5.8 and later).
MountId mount_of(int fd, const struct stat& self) {
  MountId mount{static_cast<std::uint64_t>(self.st_dev), 0};
  struct statx extended {};
  if (statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &extended) == 0 && (extended.stx_mask & STATX_MNT_ID) != 0)
    mount.mount = extended.stx_mnt_id;
  return mount;
}

class PosixFolder final : public FolderHandle {
 public:
  PosixFolder(int fd, const struct stat& self) : fd_(fd), id_(id_of(self)), mount_(mount_of(fd, self)) {}
  ~PosixFolder() override { close(fd_); }

  Result<std::vector<DirEntry>> list() override {
    using Listing = Result<std::vector<DirEntry>>;
    OpenDir dir = open_listing();
    if (!dir) return Listing::failure(from_errno(errno));
    note_folder_listed(id_);
    std::vector<DirEntry> entries;
    while (const dirent* found = readdir(dir.get())) {
      if (!single_name(found->d_name)) continue;
      struct stat info {};
      if (fstatat(fd_, found->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      entries.push_back(entry_from(info, found->d_name));
    }
    sort_as_listed(entries);
    return entries;
  }

  Result<std::string> find(const std::string& spelled) override {
    if (!single_name(spelled)) return Result<std::string>::failure(code::invalid_name);
    // A short name has few spellings: trying each costs less than listing a folder that
    // may hold a thousand client folders.
    constexpr std::size_t most_variants_tried = 16;
    const std::vector<std::string> variants = case_variants(spelled, most_variants_tried);
    return variants.empty() ? find_by_listing(spelled) : find_among(variants);
  }

  Result<DirEntry> describe(const std::string& name) override {
    struct stat info {};
    WinCode failure = examine(name, info);
    if (failure != code::ok) return Result<DirEntry>::failure(failure);
    return entry_from(info, name);
  }

  Result<Folder> open_folder(const std::string& name) override {
    if (!single_name(name)) return Result<Folder>::failure(code::invalid_name);
    return folder_from(openat(fd_, name.c_str(), folder_flags));
  }

  WinCode delete_entry(const std::string& name) override {
    struct stat info {};
    WinCode failure = examine(name, info);
    if (failure != code::ok) return failure;
    // DeleteFile refuses folders and read-only files, whoever asks (root included).
    if (S_ISDIR(info.st_mode) || is_readonly_entry(info)) return code::access_denied;
    if (S_ISREG(info.st_mode) && open_elsewhere_in_listed_folder(id_, id_of(info)))
      return code::sharing_violation;
    // A link is removed as a link; its target is never touched.
    return unlinkat(fd_, name.c_str(), 0) == 0 ? code::ok : from_errno(errno);
  }

  Result<bool> held_by_another_program(const std::string& name) override {
    struct stat info {};
    WinCode failure = examine(name, info);
    if (failure != code::ok) return Result<bool>::failure(failure);
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return false;
    // The census a removal consults: a folder's own listing keys it once it was listed.
    const FileId entry = id_of(info);
    return open_elsewhere_in_listed_folder(S_ISDIR(info.st_mode) ? entry : id_, entry);
  }

  WinCode remove_folder(const std::string& name, const FolderHandle& emptied) override {
    struct stat info {};
    WinCode failure = examine(name, info);
    if (failure != code::ok) return failure;
    // The name must still lead to the folder that was emptied: anything put in its
    // place since (a link, another folder) is not what the caller meant to remove.
    if (!S_ISDIR(info.st_mode) || id_of(info) != emptied.id() || is_readonly_entry(info))
      return code::access_denied;
    if (open_elsewhere_in_listed_folder(emptied.id(), id_of(info))) return code::sharing_violation;
    if (unlinkat(fd_, name.c_str(), AT_REMOVEDIR) == 0) return code::ok;
    return errno == EEXIST ? code::dir_not_empty : from_errno(errno);
  }

  FileId id() const override { return id_; }
  MountId mount() const override { return mount_; }

 private:
  // A listing of its own: the descriptor's read position is shared by every listing.
  OpenDir open_listing() const {
    int fd = openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return OpenDir();
    OpenDir dir(fdopendir(fd));
    if (!dir) close(fd);
    return dir;
  }

  WinCode examine(const std::string& name, struct stat& info) const {
    if (!single_name(name)) return code::invalid_name;
    return fstatat(fd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? code::ok : from_errno(errno);
  }

  // On a file system that itself ignores case every spelling finds the one entry; only
  // spellings that lead to different entries are twins.
  Result<std::string> find_among(const std::vector<std::string>& variants) const {
    const std::string* found = nullptr;
    FileId found_id;
    for (const std::string& variant : variants) {
      struct stat info {};
      if (fstatat(fd_, variant.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (found != nullptr && id_of(info) != found_id)
        return Result<std::string>::failure(code::invalid_name);
      if (found == nullptr) found = &variant, found_id = id_of(info);
    }
    if (found == nullptr) return Result<std::string>::failure(code::file_not_found);
    return *found;
  }

  Result<std::string> find_by_listing(const std::string& spelled) const {
    OpenDir dir = open_listing();
    if (!dir) return Result<std::string>::failure(from_errno(errno));
    return find_folded(spelled, next_name_of(dir.get()));
  }

  int fd_;
  FileId id_;
  MountId mount_;
};

// An open folder from the descriptor an open gave (which it then owns).
Result<Folder> folder_from(int fd) {
  // ELOOP: the entry is a link; ENOTDIR: it is no folder. Neither is followed or opened.
  if (fd < 0)
    return Result<Folder>::failure(errno == ELOOP || errno == ENOTDIR ? code::directory : from_errno(errno));
  struct stat self {};
  if (fstat(fd, &self) != 0) {
    const int error = errno;
    close(fd);
    return Result<Folder>::failure(from_errno(error));
  }
  return Folder(std::make_unique<PosixFolder>(fd, self));
}

}  // namespace

Result<Folder> open_folder_at(const std::string& spelled) {
  auto found = existing_path(spelled);
  if (!found.ok()) return Result<Folder>::failure(found.code());
  start_census_afresh();
  return folder_from(open(found->c_str(), folder_flags));
}

}  // namespace os::posix
