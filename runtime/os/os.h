// The operating-system layer: the only code that talks to the operating system.
//
// Everything above this header sees Windows semantics, because the data tree, the
// lock protocol and the error codes the tool tests were defined on Windows:
//  - paths are spelled with "\" (or "/") and matched without regard to ASCII case;
//  - an open carries a share mode: a shared open coexists with other shared opens,
//    an exclusive open fails while any other open exists and keeps later opens out;
//  - byte-range locks are exclusive, never wait unless asked, and lie where other
//    programs of the suite look for them;
//  - every failure is a Windows error code (WinCode), never an errno and never an
//    exception;
//  - a file (or a link) is deleted and a folder removed, as Windows names the two
//    (DeleteFile, RemoveDirectory); the layer's names follow them on every platform.
//
// Every name and path the layer takes or gives is system text: on POSIX the bytes the
// system gives; on Windows the UTF-16 the system gives, written as UTF-8 (a lone
// surrogate, which Windows allows in names, as a three-byte sequence of its own), so
// that a listed name reaches its file again whatever the letters and needs no code page
// to become UTF-8. ASCII is itself in both. The runtime's code page meets a name only
// where it is shown (display_name).
//
// The implementation is chosen by the build: runtime/os/posix for Linux, where the
// layer imitates these semantics, runtime/os/win32 for Windows, where they are the
// system's own. Tests may install
// a Platform of their own (see PlatformWrapper) to fail the Nth call, to replace the
// executable's path, or to observe the end of the process.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace os {

// Windows error code of an operation; 0 is success.
using WinCode = std::uint32_t;

namespace code {
inline constexpr WinCode ok = 0;
inline constexpr WinCode invalid_function = 1;
inline constexpr WinCode file_not_found = 2;
inline constexpr WinCode path_not_found = 3;
inline constexpr WinCode too_many_open_files = 4;
inline constexpr WinCode access_denied = 5;
inline constexpr WinCode invalid_handle = 6;
inline constexpr WinCode not_enough_memory = 8;
inline constexpr WinCode invalid_data = 13;
inline constexpr WinCode gen_failure = 31;
inline constexpr WinCode sharing_violation = 32;
inline constexpr WinCode lock_violation = 33;
inline constexpr WinCode handle_eof = 38;
inline constexpr WinCode file_exists = 80;
inline constexpr WinCode invalid_parameter = 87;
inline constexpr WinCode disk_full = 112;
inline constexpr WinCode invalid_name = 123;
inline constexpr WinCode dir_not_empty = 145;
inline constexpr WinCode already_exists = 183;
inline constexpr WinCode filename_too_long = 206;
inline constexpr WinCode file_too_large = 223;
inline constexpr WinCode directory = 267;       // "the directory name is invalid": not a folder
inline constexpr WinCode delete_pending = 303;  // deleted, its name kept while another program holds it
inline constexpr WinCode file_invalid = 1006;   // the file was changed from outside meanwhile
inline constexpr WinCode io_device = 1117;
inline constexpr WinCode privilege_not_held = 1314;
inline constexpr WinCode timeout = 1460;
inline constexpr WinCode cant_resolve_filename = 1921;
}  // namespace code

// A value or the Windows code of the failure that prevented it.
template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
  static Result failure(WinCode failure_code) { return Result(failure_code, 0); }

  bool ok() const { return code_ == code::ok; }
  WinCode code() const { return code_; }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  Result(WinCode failure_code, int) : code_(failure_code == 0 ? code::gen_failure : failure_code) {}
  std::optional<T> value_;
  WinCode code_ = code::ok;
};

enum class Access { read, write, read_write };

// Windows share modes reduced to the two the system uses: "others may read and
// write" and "no one else". A request for partial sharing is treated as exclusive.
enum class Share { shared, exclusive };

enum class Disposition {
  open_existing,      // fail with 2 when missing
  open_always,        // create when missing
  create_new,         // fail with 80 when it exists
  create_always,      // create, or empty an existing file once its share lock is held
  truncate_existing,  // empty an existing file once its share lock is held
};

enum class LockWait { no, yes };

// How completely other programs' opens of files are seen (see Platform::open_file_sight).
enum class OpenFileSight {
  complete,
  // Programs of other users (a file server's processes among them) run whose open files
  // this process may not look into: it needs more privileges.
  other_users_hidden,
  // The folder lies on a file system that other machines use too (SMB/CIFS, NFS and
  // the like): their programs are never seen from here.
  network_file_system,
  // This process runs in a process namespace of its own (a container, say): the
  // programs outside it are never seen from here, whatever its privileges.
  own_process_namespace,
};

struct LocalDateTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// An exact point in time, as the file system keeps it: seconds since 1970-01-01 00:00
// UTC (negative before) and the nanoseconds after that second (Windows keeps them to
// 100 ns).
struct FileTime {
  std::int64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
  bool operator==(const FileTime&) const = default;
};

// Entry attributes as Windows reports them, in the order of the attribute letters.
// POSIX reports them from the entry's own data: R no write permission bit, H a name
// beginning with ".", S a socket, FIFO, device or a name holding "\", A every regular
// file, D a folder, L a symbolic link. Windows reports its own, except that a reparse
// point (junction, symbolic link) is L and never D.
enum Attribute : unsigned {
  attr_readonly = 1u << 0,   // R
  attr_hidden = 1u << 1,     // H
  attr_system = 1u << 2,     // S
  attr_archive = 1u << 3,    // A
  attr_directory = 1u << 4,  // D: a folder, never a link to one
  attr_volume = 1u << 5,     // V: never reported
  attr_link = 1u << 6,       // L: a link, described by itself, never followed
};

// The attribute letters of a set of attributes, in the order R H S A D V L.
std::string attribute_letters(unsigned attributes);

// Identifies a file whatever path reaches it (links followed).
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// Where a folder's entries lie: the file system (its device) and, where the system tells
// them apart, which mount of it. A folder on another mount than its parent is a mount
// point: another file system, or another part of one (a bind mount), is mounted there,
// and its entries belong to that, not to the tree the parent is part of.
struct MountId {
  std::uint64_t device = 0;
  std::uint64_t mount = 0;  // 0 where the system does not tell mounts apart
  bool operator==(const MountId&) const = default;
};

struct DirEntry {
  std::string name;         // the entry's name as bytes, without its folder
  std::uint64_t size = 0;   // 0 for folders
  LocalDateTime modified;   // as the routines show it
  FileTime modified_exact;  // the same moment, exactly: to compare, keep and set again
  unsigned attributes = 0;
};

// The first bytes of a file mapped into memory and shared with the file: a store into
// them is part of the file as soon as it is made, outlives the end of the process in
// any way (not a crash of the machine), and costs no system call. The view stays valid
// after its file is closed, until it is destroyed.
class MappedBytes {
 public:
  virtual ~MappedBytes() = default;
  MappedBytes() = default;
  MappedBytes(const MappedBytes&) = delete;
  MappedBytes& operator=(const MappedBytes&) = delete;
  virtual unsigned char* data() = 0;
  virtual std::size_t size() const = 0;
};

// An open file. Closing (or destroying) it releases its share mode and every
// byte-range lock taken through it.
class FileHandle {
 public:
  virtual ~FileHandle() = default;
  FileHandle() = default;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Reads up to n bytes at offset; a short count means end of file.
  virtual Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t n) = 0;
  // Writes n bytes at offset; a short count is reported as the count.
  virtual Result<std::size_t> write_at(std::uint64_t offset, const void* data, std::size_t n) = 0;
  virtual Result<std::uint64_t> size() = 0;
  virtual WinCode truncate(std::uint64_t new_size) = 0;
  virtual WinCode flush() = 0;
  // Exclusive byte-range lock of [start, start + length). The range may lie beyond
  // the end of the file. A refusal is 33. Locks of this open exclude every other
  // open of the file, in this process and in others.
  virtual WinCode lock(std::uint64_t start, std::uint64_t length, LockWait wait) = 0;
  virtual WinCode unlock(std::uint64_t start, std::uint64_t length) = 0;
  virtual bool opened_shared() const = 0;
  // Which file this open reaches, whatever has been renamed, replaced or linked since:
  // the identity Platform::file_id gives for a path to the same file. The system's
  // code when it cannot say (6 for a handle that no longer works).
  virtual Result<FileId> id() const = 0;
  // Maps the first `size` bytes, extending the file with zero bytes when it is shorter.
  // Needs an open for writing (5 otherwise); 1 where the platform cannot map files.
  virtual Result<std::unique_ptr<MappedBytes>> map(std::size_t size) {
    (void)size;
    return Result<std::unique_ptr<MappedBytes>>::failure(code::invalid_function);
  }
};

using File = std::unique_ptr<FileHandle>;

// Forwards every call to another open file; tests derive from it and override the calls
// they want to observe or fail.
class FileWrapper : public FileHandle {
 public:
  explicit FileWrapper(File target) : target_(std::move(target)) {}
  Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t n) override {
    return target_->read_at(offset, buffer, n);
  }
  Result<std::size_t> write_at(std::uint64_t offset, const void* data, std::size_t n) override {
    return target_->write_at(offset, data, n);
  }
  Result<std::uint64_t> size() override { return target_->size(); }
  WinCode truncate(std::uint64_t new_size) override { return target_->truncate(new_size); }
  WinCode flush() override { return target_->flush(); }
  WinCode lock(std::uint64_t start, std::uint64_t length, LockWait wait) override {
    return target_->lock(start, length, wait);
  }
  WinCode unlock(std::uint64_t start, std::uint64_t length) override { return target_->unlock(start, length); }
  bool opened_shared() const override { return target_->opened_shared(); }
  Result<FileId> id() const override { return target_->id(); }
  Result<std::unique_ptr<MappedBytes>> map(std::size_t size) override { return target_->map(size); }

 protected:
  FileHandle& target() { return *target_; }

 private:
  File target_;
};

class FolderHandle;
using Folder = std::unique_ptr<FolderHandle>;

// An open folder. Its entries are reached relative to it and never through a link, so
// a folder that is renamed, or replaced by a link, while the tool works in it cannot
// send a deletion anywhere else: an open folder stays the folder it was when opened.
// Entry names given to it are single names as a listing or find() returned them.
class FolderHandle {
 public:
  virtual ~FolderHandle() = default;
  FolderHandle() = default;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;

  // The folder's entries ("." and ".." left out), ordered by ASCII-folded name; every
  // entry described by itself (a link is L, never followed).
  virtual Result<std::vector<DirEntry>> list() = 0;
  // The name of the one entry that equals `spelled` with ASCII letters folded: 2 when
  // there is none, 123 when there are several, even when one of them matches exactly
  // (two spellings of one name must never reach two different entries).
  virtual Result<std::string> find(const std::string& spelled) = 0;
  // One entry described by itself; 2 when missing.
  virtual Result<DirEntry> describe(const std::string& name) = 0;
  // Opens the subfolder `name`: 2 when missing, 267 when it is not a folder or is a
  // link (a link is never followed). A subfolder that is a mount point opens as the root
  // of what is mounted there; its mount() then differs from this folder's.
  virtual Result<Folder> open_folder(const std::string& name) = 0;
  // Deletes the file `name`, or the link `name` as a link (also a link to a folder):
  // 2 when missing, 5 for a folder or a read-only entry, 32 while another process has
  // the file open.
  virtual WinCode delete_entry(const std::string& name) = 0;
  // Removes the subfolder `name`, which must still be the folder `emptied` (opened from
  // this one and emptied through it): 145 when it still holds entries, 32 while another
  // process has it open or as its current directory, 5 when `name` is now another entry
  // or the folder is read-only.
  virtual WinCode remove_folder(const std::string& name, const FolderHandle& emptied) = 0;
  // Opens the regular file `name` for reading while others keep reading, writing and
  // deleting it; never through a link. 2 when missing, 267 for a folder, 5 for a link, a
  // FIFO, socket or device, 32 while another program holds the file with no sharing.
  virtual Result<File> open_entry_for_reading(const std::string& name) = 0;
  // Whether another program holds the entry (file or folder) open as a deletion of it
  // would find: on POSIX by the look at other processes' opens that delete_entry and
  // remove_folder consult; on Windows by an open with no sharing at all, closed at once,
  // that the system refuses with 32. A link, FIFO, socket or device is never held. 2 when
  // missing; 303 for an entry deleted already whose name stays until the last program
  // holding it lets go (Windows). Changes nothing. Ask it while this process holds no
  // open of the entry itself (an open folder of a folder included): Windows counts this
  // process's own opens as well, POSIX never does.
  virtual Result<bool> held_by_another_program(const std::string& name) = 0;
  // Makes the subfolder `name` and opens it: 183 when an entry of that name exists.
  virtual Result<Folder> create_folder(const std::string& name) = 0;
  // Makes the file `name` and opens it for reading and writing, keeping every other open
  // out until it is closed: 80 when an entry of that name exists (a link too: nothing is
  // ever created through one).
  virtual Result<File> create_file(const std::string& name) = 0;
  // Gives the entry `from` (a link as a link) the name `to` in this folder, never
  // replacing another entry (183; a new spelling of `from` itself is no other entry),
  // and has the change reach the disk before it returns. 2 when `from` is missing, 32
  // while another program holds the file `from` open (on POSIX where it is seen).
  virtual WinCode rename_entry(const std::string& from, const std::string& to) = 0;
  // Sets the modification time of the file or folder `name` and whether it is read-only
  // (POSIX: every write permission bit taken away, or the owner's given back when none is
  // left). 2 when missing, 5 for a link, FIFO, socket or device, which are never
  // changed, nor what a link leads to.
  virtual WinCode set_entry_time_and_read_only(const std::string& name, const FileTime& modified,
                                               bool read_only) = 0;
  // Which folder this is.
  virtual FileId id() const = 0;
  // The mount the folder lies on, as it was when the folder was opened. Windows: its
  // volume; a mount point there is a reparse point, which open_folder never opens.
  virtual MountId mount() const { return MountId{id().device, 0}; }
};

// Forwards every call to another open folder; tests derive from it and override the
// calls they want to observe or fail. A folder opened through it is the target's own
// unless open_folder is overridden too. The layer knows an emptied folder by its id(),
// which a wrapper gives as its target's, so a wrapped folder may be removed as emptied.
class FolderWrapper : public FolderHandle {
 public:
  explicit FolderWrapper(Folder target) : target_(std::move(target)) {}
  Result<std::vector<DirEntry>> list() override { return target_->list(); }
  Result<std::string> find(const std::string& spelled) override { return target_->find(spelled); }
  Result<DirEntry> describe(const std::string& name) override { return target_->describe(name); }
  Result<Folder> open_folder(const std::string& name) override { return target_->open_folder(name); }
  WinCode delete_entry(const std::string& name) override { return target_->delete_entry(name); }
  WinCode remove_folder(const std::string& name, const FolderHandle& emptied) override {
    return target_->remove_folder(name, emptied);
  }
  Result<File> open_entry_for_reading(const std::string& name) override {
    return target_->open_entry_for_reading(name);
  }
  Result<bool> held_by_another_program(const std::string& name) override {
    return target_->held_by_another_program(name);
  }
  Result<Folder> create_folder(const std::string& name) override { return target_->create_folder(name); }
  Result<File> create_file(const std::string& name) override { return target_->create_file(name); }
  WinCode rename_entry(const std::string& from, const std::string& to) override {
    return target_->rename_entry(from, to);
  }
  WinCode set_entry_time_and_read_only(const std::string& name, const FileTime& modified,
                                       bool read_only) override {
    return target_->set_entry_time_and_read_only(name, modified, read_only);
  }
  FileId id() const override { return target_->id(); }
  MountId mount() const override { return target_->mount(); }

 protected:
  FolderHandle& target() { return *target_; }

 private:
  Folder target_;
};

// Held for the life of the process; the operating system releases it when the
// process ends in any way.
class InstanceGuard {
 public:
  virtual ~InstanceGuard() = default;
  // True when another process already held a guard of the same name.
  virtual bool another_instance() const = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  virtual Result<File> open_file(const std::string& path, Access access, Share share,
                                 Disposition disposition) = 0;
  // 2 or 3 when missing, 5 for a read-only entry or a folder, 32 while another
  // process has the file open.
  virtual WinCode delete_file(const std::string& path) = 0;
  // Copies source over target: writes a temporary file beside the target, flushes it
  // and renames it into place with the target's owner and permissions; creates
  // missing target folders. Fails without touching the target while another program
  // has the target open.
  virtual WinCode copy_file(const std::string& source, const std::string& target) = 0;
  // copy_file, only while the target holds exactly the bytes of `unchanged_from` (an
  // earlier copy of it): the two are compared while the copy keeps every other open of
  // the target out, so nothing another program wrote into the target since that copy
  // is replaced unseen. 1006 when they differ (a missing target differs), before the
  // target is touched; otherwise as copy_file. On Windows the target is let go for the
  // replacement's one call, which must open it itself.
  virtual WinCode copy_file_if_unchanged(const std::string& source, const std::string& target,
                                         const std::string& unchanged_from) = 0;
  virtual WinCode make_dir(const std::string& path) = 0;
  // Removes an empty folder, or a link to a folder (as a link). 2, 3, 145, 267, 5.
  virtual WinCode remove_dir(const std::string& path) = 0;
  // Lists a folder (never through a link), entries ordered by ASCII-folded name,
  // "." and ".." included.
  virtual Result<std::vector<DirEntry>> list_dir(const std::string& path) = 0;
  // Attributes of one entry, described by itself (links are not followed).
  virtual Result<DirEntry> stat_entry(const std::string& path) = 0;
  // Which file a path names, so that two spellings can be compared.
  virtual Result<FileId> file_id(const std::string& path) = 0;
  // The spelled path as it reaches the file system (separators and case resolved).
  virtual Result<std::string> resolve(const std::string& path) = 0;
  // Opens the folder a spelled path names; its last component is never followed
  // through a link (267), the folders above it are. 2 or 3 when missing.
  virtual Result<Folder> open_folder(const std::string& path) = 0;

  // How far this machine's own checks see other programs' opens of the files in a
  // folder: deleting or exclusively opening a file another program has open is refused
  // only when that program is seen. A process that holds the capabilities to look into
  // every other process counts as seeing them all, but only where it sees every process
  // of the machine: not from a process namespace of its own. Windows: always complete
  // (the system itself refuses such deletions and opens, for programs on this machine
  // and, through the file server, on others).
  virtual OpenFileSight open_file_sight(const std::string& folder) = 0;
  // Whether a client of a file server running on this machine holds the file open with
  // a share mode that refuses an open with `access` and `share`. Samba keeps its SMB
  // clients' share modes in tables of its own, out of reach of open_file. The answer
  // costs a look through the process list (1 to 2 ms), and a run of Samba's status tool
  // (120 to 160 ms) while a server process holds the file: for the few opens of a
  // shared table, never for every open. False when no such client holds it or no such
  // server runs; a failure when a server runs but its status could not be read in
  // either of the tool's forms (JSON, then text): the tool is missing (2), fails (31),
  // takes too long (1460) or answers what cannot be parsed (13), or the server's
  // configuration may be changed by others than root (5).
  // Windows: always false (its share modes already hold against the clients of its own
  // file server).
  virtual Result<bool> held_by_file_server_client(const std::string& path, Access access, Share share) = 0;

  // An environment value as 8-bit text in the runtime's code page (a character it lacks
  // becomes "?"); nullopt when the variable is not set.
  virtual std::optional<std::string> get_env(const std::string& name) = 0;
  // The language the system's user chose, as a language code ("hr-HR"), for a process
  // whose environment names none. Windows: the user's locale (GetUserDefaultLocaleName).
  // POSIX: empty, the environment (LC_ALL, LC_MESSAGES, LANG) being its only source.
  virtual std::string user_language() = 0;
  virtual std::string executable_path() = 0;
  virtual std::string current_directory() = 0;
  virtual LocalDateTime local_now() = 0;
  virtual void sleep_ms(int milliseconds) = 0;
  virtual std::unique_ptr<InstanceGuard> instance_guard(const std::string& name) = 0;
  // Ends the process at once with the status; no exit routine runs.
  [[noreturn]] virtual void exit_process(int status) = 0;

  // Facts for the fatal error report; 0 or empty when unknown.
  virtual std::uint64_t free_memory_bytes() = 0;
  virtual std::uint64_t free_disk_bytes(const std::string& path) = 0;
  virtual std::string system_name() = 0;

  // Gives the file or folder `from` (a link as a link) the path `to` on the same volume,
  // and has the change reach the disk before it returns. Replace::no never touches an
  // existing `to`: 183 (a new spelling of `from` itself is no other entry). Replace::file
  // puts `from` in the place of an existing file in one step, but refuses a folder or a
  // read-only entry there (5). 2 or 3 when `from` is missing, 3 when `to`'s folder is,
  // 17 when they lie on different volumes, 32 while another program has the file `from`
  // open (on POSIX where it is seen; a folder is moved whatever is open inside it).
  enum class Replace { no, file };
  virtual WinCode rename_entry(const std::string& from, const std::string& to, Replace replace) = 0;
};

// The platform in force: the build's own unless a test installed another.
Platform& platform();
// The build's own implementation, whatever is installed.
Platform& native_platform();
// Installs a platform (nullptr restores the native one); returns the previous one.
Platform* install_platform(Platform* replacement);

// Forwards every call to another platform; tests derive from it and override the
// calls they want to observe or fail.
class PlatformWrapper : public Platform {
 public:
  explicit PlatformWrapper(Platform& target) : target_(target) {}
  Result<File> open_file(const std::string& path, Access access, Share share,
                         Disposition disposition) override {
    return target_.open_file(path, access, share, disposition);
  }
  WinCode delete_file(const std::string& path) override { return target_.delete_file(path); }
  WinCode copy_file(const std::string& s, const std::string& t) override { return target_.copy_file(s, t); }
  WinCode copy_file_if_unchanged(const std::string& s, const std::string& t, const std::string& u) override {
    return target_.copy_file_if_unchanged(s, t, u);
  }
  WinCode make_dir(const std::string& path) override { return target_.make_dir(path); }
  WinCode remove_dir(const std::string& path) override { return target_.remove_dir(path); }
  Result<std::vector<DirEntry>> list_dir(const std::string& path) override { return target_.list_dir(path); }
  Result<DirEntry> stat_entry(const std::string& path) override { return target_.stat_entry(path); }
  Result<FileId> file_id(const std::string& path) override { return target_.file_id(path); }
  Result<std::string> resolve(const std::string& path) override { return target_.resolve(path); }
  Result<Folder> open_folder(const std::string& path) override { return target_.open_folder(path); }
  OpenFileSight open_file_sight(const std::string& folder) override {
    return target_.open_file_sight(folder);
  }
  Result<bool> held_by_file_server_client(const std::string& path, Access access, Share share) override {
    return target_.held_by_file_server_client(path, access, share);
  }
  std::optional<std::string> get_env(const std::string& name) override { return target_.get_env(name); }
  std::string user_language() override { return target_.user_language(); }
  std::string executable_path() override { return target_.executable_path(); }
  std::string current_directory() override { return target_.current_directory(); }
  LocalDateTime local_now() override { return target_.local_now(); }
  void sleep_ms(int ms) override { target_.sleep_ms(ms); }
  std::unique_ptr<InstanceGuard> instance_guard(const std::string& name) override {
    return target_.instance_guard(name);
  }
  [[noreturn]] void exit_process(int status) override {
    target_.exit_process(status);
    std::abort();
  }
  std::uint64_t free_memory_bytes() override { return target_.free_memory_bytes(); }
  std::uint64_t free_disk_bytes(const std::string& path) override { return target_.free_disk_bytes(path); }
  std::string system_name() override { return target_.system_name(); }
  WinCode rename_entry(const std::string& from, const std::string& to, Replace replace) override {
    return target_.rename_entry(from, to, replace);
  }

 protected:
  Platform& target() { return target_; }

 private:
  Platform& target_;
};

// Installs a platform for the lifetime of a scope.
class ScopedPlatform {
 public:
  explicit ScopedPlatform(Platform& replacement) : previous_(install_platform(&replacement)) {}
  ~ScopedPlatform() { install_platform(previous_); }
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

 private:
  Platform* previous_;
};

// A name or path (system text) as a log line or a screen shows it: in the runtime's
// code page, a character the code page lacks as "?". POSIX names are bytes and are
// shown as they are.
std::string display_name(std::string_view name);

// The program's arguments after its own name, as system text. On Windows argv holds
// them in the ANSI code page, where a letter it lacks becomes a look-alike
// ("Računovodstvo" becomes "Racunovodstvo"), so they are read from the UTF-16 command
// line the system keeps; on POSIX they are argv itself.
std::vector<std::string> program_arguments(int argc, char** argv);

// Ends the process through the platform in force (tests may observe it).
[[noreturn]] void end_process(int status);

// Supplies COMPUTERNAME and USERNAME from the host and login names when the
// environment lacks them, as Windows always defines both. Run once at start-up.
void provide_standard_environment();

}  // namespace os
