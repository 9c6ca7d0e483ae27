/*
 * The POSIX Platform: PosixPlatform passes file operations on to the posix helpers and answers
 * environment, clock, memory and system questions itself, and native_platform hands out one static
 * instance. AbstractSocketGuard marks a running instance by binding a socket name in the abstract
 * namespace, and a bind refused as already in use means another instance holds it.
 * provide_standard_environment sets COMPUTERNAME and USERNAME from the host and login names when
 * they are unset.
 */
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/un.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "runtime/os/file_copy.h"
#include "runtime/os/posix/copy.h"
#include "runtime/os/posix/entries.h"
#include "runtime/os/posix/environment.h"
#include "runtime/os/posix/file.h"
#include "runtime/os/posix/folder.h"
#include "runtime/os/posix/open_file_sight.h"
#include "runtime/os/posix/removal.h"
#include "runtime/os/posix/rename.h"
#include "runtime/os/posix/samba_share_modes.h"

namespace os::posix {

namespace {

// A socket bound in the abstract namespace: the name lives exactly as long as the
// socket, and the kernel closes the socket however the process ends. No file is
// created, so there is no link to follow and nothing to truncate.
class AbstractSocketGuard final : public InstanceGuard {
 public:
  // When no socket can be made, fd_ stays -1 and another_ stays false, so the guard reports no
  // other instance.
  explicit AbstractSocketGuard(const std::string& name) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Abstract names start with a NUL byte; the user id keeps users apart.
    std::string key = "delvoka-instance:" + std::to_string(geteuid()) + ":" + name;
    // One byte of sun_path goes to the leading NUL. A key too long to fit is cut to 40 characters
    // and followed by ':' and a 32-digit digest of the whole key, which makes 73 bytes.
    if (key.size() > sizeof(address.sun_path) - 1) key = key.substr(0, 40) + ":" + digest(key);
    // The address is zero-initialised, so sun_path[0] stays the NUL that makes the name abstract;
    // the key is copied without a terminator.
    std::memcpy(address.sun_path + 1, key.data(), key.size());
    // In the abstract namespace every byte within the given length belongs to the name, so the
    // length counts exactly the NUL and the key.
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + key.size());
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0) {
      // Only a name already in use means another instance; any other bind failure leaves another_
      // false.
      another_ = errno == EADDRINUSE;
      close(fd_);
      fd_ = -1;
    }
  }
  ~AbstractSocketGuard() override {
    if (fd_ >= 0) close(fd_);
  }
  bool another_instance() const override { return another_; }

 private:
  // Two independent 64-bit FNV-1a hashes: a long path still gets a name of its own.
  static std::string digest(const std::string& text) {
    // The second hash starts from its own seed and mixes each byte plus 0x5b, so the two halves
    // are not the same hash twice.
    std::uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
    for (unsigned char c : text) {
      a = (a ^ c) * 0x100000001b3ull;
      b = (b ^ (c + 0x5bu)) * 0x100000001b3ull;
    }
    char hex[40];
    // Two 16-digit hex values take 32 characters plus the NUL, which fits in 40.
    std::snprintf(hex, sizeof hex, "%016llx%016llx", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    return hex;
  }

  int fd_ = -1;
  bool another_ = false;
};

class PosixPlatform final : public Platform {
 public:
  // A folder tree is emptied through one open folder per level, so a tree a thousand
  // levels deep needs a thousand descriptors at once: take all the system allows.
  PosixPlatform() {
    rlimit files{};
    // Only the soft limit is raised, up to the hard one; a failing getrlimit or setrlimit leaves
    // the limit as it was.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
      files.rlim_cur = files.rlim_max;
      setrlimit(RLIMIT_NOFILE, &files);
    }
  }

  Result<File> open_file(const std::string& path, Access access, Share share,
                         Disposition disposition) override {
    return open_posix_file(path, access, share, disposition);
  }
  WinCode delete_file(const std::string& path) override { return delete_file_at(path); }
  WinCode copy_file(const std::string& source, const std::string& target) override {
    // A null unchanged_from means that copy_over makes no unchanged check.
    return copy_over(*this, source, target, nullptr, replace_target);
  }
  WinCode copy_file_if_unchanged(const std::string& source, const std::string& target,
                                 const std::string& unchanged_from) override {
    return copy_over(*this, source, target, &unchanged_from, replace_target);
  }
  WinCode make_dir(const std::string& path) override { return make_folder_at(path); }
  WinCode remove_dir(const std::string& path) override { return remove_folder_at(path); }
  Result<std::vector<DirEntry>> list_dir(const std::string& path) override { return list_folder(path); }
  Result<DirEntry> stat_entry(const std::string& path) override { return describe_entry(path); }
  Result<FileId> file_id(const std::string& path) override {
    // existing_path fails with 2 or 3 for a missing entry; stat then follows a final link, so the
    // id is that of the link's target, not of the link.
    auto found = existing_path(path);
    if (!found.ok()) return Result<FileId>::failure(found.code());
    struct stat info {};
    if (stat(found->c_str(), &info) != 0) return Result<FileId>::failure(from_errno(errno));
    return FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  }
  Result<std::string> resolve(const std::string& path) override {
    // Unlike existing_path, the spelling comes back even when the entry or a folder above it is
    // missing, and the missing code is dropped.
    auto resolved = resolve_path(path);
    if (!resolved.ok()) return Result<std::string>::failure(resolved.code());
    return resolved->path;
  }
  Result<Folder> open_folder(const std::string& path) override { return open_folder_at(path); }
  OpenFileSight open_file_sight(const std::string& folder) override { return posix::open_file_sight(folder); }
  Result<bool> held_by_file_server_client(const std::string& path, Access access, Share share) override {
    return posix::held_by_file_server_client(path, access, share);
  }

  std::optional<std::string> get_env(const std::string& name) override {
    // An empty name is never looked up and counts as unset.
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return environment_text(value);
  }

  // The environment is the only place POSIX keeps the user's language.
  std::string user_language() override { return std::string(); }

  std::string executable_path() override {
    std::string buffer(4096, '\0');
    // readlink writes no terminator, so the buffer is cut to the returned length; a failure gives
    // "".
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0) return std::string();
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
  }

  std::string current_directory() override {
    std::string buffer(4096, '\0');
    if (getcwd(buffer.data(), buffer.size()) == nullptr) return std::string();
    // getcwd terminates its result, so the 4096-byte buffer is trimmed at the first NUL.
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
  }

  LocalDateTime local_now() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return to_local(now.tv_sec, now.tv_nsec);
  }

  void sleep_ms(int milliseconds) override {
    // The wait is split into seconds and nanoseconds: 1500 ms becomes {1, 500000000}.
    timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep writes the time still left into wait, so the loop sleeps only for
    // the rest.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
  }

  std::unique_ptr<InstanceGuard> instance_guard(const std::string& name) override {
    return std::make_unique<AbstractSocketGuard>(name);
  }

  [[noreturn]] void exit_process(int status) override {
    // _exit runs no atexit handlers or static destructors and does not flush stdio, so the buffers
    // are flushed first; the kernel closes the guard's socket.
    std::fflush(nullptr);
    _exit(status);
  }

  std::uint64_t free_memory_bytes() override {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return 0;
    // freeram is counted in units of mem_unit bytes; a failing sysinfo gives 0.
    return static_cast<std::uint64_t>(info.freeram) * info.mem_unit;
  }

  std::uint64_t free_disk_bytes(const std::string& path) override {
    struct statvfs info {};
    if (statvfs(path.empty() ? "." : path.c_str(), &info) != 0) return 0;
    // f_bavail counts the blocks free to unprivileged users, in units of f_frsize; a failing
    // statvfs gives 0.
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
  }

  std::string system_name() override {
    struct utsname name {};
    if (uname(&name) != 0) return "POSIX";
    // The system name, release and machine joined by spaces; "POSIX" when uname fails.
    return std::string(name.sysname) + " " + name.release + " " + name.machine;
  }

  WinCode rename_entry(const std::string& from, const std::string& to, Replace replace) override {
    return rename_entry_at(from, to, replace);
  }
};

std::string login_name() {
  // A user id without a password entry is named by its number.
  if (const passwd* entry = getpwuid(geteuid())) return entry->pw_name;
  return std::to_string(geteuid());
}

std::string host_name() {
  char name[256] = {};
  // The zeroed buffer and the size one byte short keep a terminator even when the name is cut.
  if (gethostname(name, sizeof name - 1) != 0) return std::string();
  return name;
}

}  // namespace

}  // namespace os::posix

namespace os {

Platform& native_platform() {
  // A function-local static is built once, on the first call, so the descriptor limit is raised
  // only once.
  static posix::PosixPlatform instance;
  return instance;
}

void provide_standard_environment() {
  // The getenv checks and overwrite 0 both leave a value already set as it is.
  if (std::getenv("COMPUTERNAME") == nullptr) setenv("COMPUTERNAME", posix::host_name().c_str(), 0);
  if (std::getenv("USERNAME") == nullptr) setenv("USERNAME", posix::login_name().c_str(), 0);
}

}  // namespace os
