#include <winternl.h>

#include <cstdio>
#include <functional>

#include "runtime/os/file_copy.h"
#include "runtime/os/win32/copy.h"
#include "runtime/os/win32/entries.h"
#include "runtime/os/win32/file.h"
#include "runtime/os/win32/folder.h"
#include "runtime/os/win32/paths.h"
#include "runtime/os/win32/removal.h"
#include "runtime/os/win32/rename.h"
#include "runtime/os/win32/terminal_flush.h"

// Documented in the driver kit, whose headers mingw-w64 does not put beside windows.h.
extern "C" NTSTATUS NTAPI RtlGetVersion(PRTL_OSVERSIONINFOW version);

namespace os::win32 {

namespace {

// A named mutual-exclusion object, created without ownership. Without a namespace
// prefix the name belongs to the logon session; the system closes the handle however
// the process ends, and the name goes with the last handle.
class MutexGuard final : public InstanceGuard {
 public:
  explicit MutexGuard(const std::string& name) {
    mutex_ = Handle(CreateMutexW(nullptr, FALSE, object_name(name).c_str()));
    another_ = mutex_.valid() && GetLastError() == ERROR_ALREADY_EXISTS;
  }
  bool another_instance() const override { return another_; }

 private:
  // Object names stop at MAX_PATH characters; a longer program path keeps its start
  // and gets a digest of the whole in place of the rest.
  static std::wstring object_name(const std::string& name) {
    std::wstring wide = wide_with_replacement(name);
    constexpr std::size_t longest = 200;
    if (wide.size() <= longest) return wide;
    return wide.substr(0, longest - 20) + L":" + std::to_wstring(std::hash<std::wstring>{}(wide));
  }

  Handle mutex_;
  bool another_ = false;
};

// A text the system fills into a buffer it is given: its length when it fits, the size
// it needs (or the whole buffer) when it does not, 0 when there is none.
template <class Fill>
std::wstring filled_text(Fill fill) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = fill(text.data(), static_cast<DWORD>(text.size()));
    if (length == 0) return std::wstring();
    if (length < text.size()) {
      text.resize(length);
      return text;
    }
    text.resize(std::max<std::size_t>(text.size() * 2, length + 1));
  }
}

class Win32Platform final : public Platform {
 public:
  Result<File> open_file(const std::string& path, Access access, Share share,
                         Disposition disposition) override {
    return open_win32_file(path, access, share, disposition);
  }
  WinCode delete_file(const std::string& path) override { return delete_file_at(path); }
  WinCode copy_file(const std::string& source, const std::string& target) override {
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
  Result<FileId> file_id(const std::string& path) override { return id_of(path); }
  Result<std::string> resolve(const std::string& path) override { return resolve_spelling(path); }
  Result<Folder> open_folder(const std::string& path) override { return open_folder_at(path); }
  // Windows itself refuses to delete, or to open against its share mode, a file that a
  // program on this machine or a client of its file server holds: nothing is unseen.
  OpenFileSight open_file_sight(const std::string&) override { return OpenFileSight::complete; }
  Result<bool> held_by_file_server_client(const std::string&, Access, Share) override { return false; }

  std::optional<std::string> get_env(const std::string& name) override {
    if (name.empty()) return std::nullopt;
    const std::wstring wide = wide_with_replacement(name);
    SetLastError(0);
    std::wstring value = filled_text(
        [&](wchar_t* buffer, DWORD size) { return GetEnvironmentVariableW(wide.c_str(), buffer, size); });
    if (value.empty() && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return to_code_page(value);
  }

  std::string user_language() override {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    const int length = GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
    return length > 1 ? system_text(std::wstring_view(name, static_cast<std::size_t>(length - 1)))
                      : std::string();
  }

  std::string executable_path() override {
    // A name that fills the buffer was cut short: the buffer grows.
    return system_text(
        filled_text([](wchar_t* buffer, DWORD size) { return GetModuleFileNameW(nullptr, buffer, size); }));
  }

  std::string current_directory() override {
    return system_text(
        filled_text([](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); }));
  }

  LocalDateTime local_now() override {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return LocalDateTime{now.wYear,   now.wMonth,  now.wDay,         now.wHour,
                         now.wMinute, now.wSecond, now.wMilliseconds};
  }

  void sleep_ms(int milliseconds) override { Sleep(static_cast<DWORD>(milliseconds < 0 ? 0 : milliseconds)); }

  std::unique_ptr<InstanceGuard> instance_guard(const std::string& name) override {
    return std::make_unique<MutexGuard>(name);
  }

  [[noreturn]] void exit_process(int status) override {
    flush_terminal();
    std::fflush(nullptr);
    // At once: no exit routine, no library's detach code.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    ExitProcess(static_cast<UINT>(status));
  }

  std::uint64_t free_memory_bytes() override {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;
  }

  std::uint64_t free_disk_bytes(const std::string& path) override {
    auto folder = system_path(path.empty() ? std::string(".") : path);
    ULARGE_INTEGER available{};
    if (!folder.ok() || !GetDiskFreeSpaceExW(folder->c_str(), &available, nullptr, nullptr)) return 0;
    return available.QuadPart;
  }

  std::string system_name() override {
    // The version the system really is: GetVersionEx answers what the program's
    // manifest claims to know. No build number: the window layer looks for "95".
    RTL_OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (RtlGetVersion(&version) != 0) return "Windows";
    std::string name =
        "Windows " + std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion);
    const std::string service_pack = system_text(version.szCSDVersion);
    return service_pack.empty() ? name : name + " " + service_pack;
  }

  WinCode rename_entry(const std::string& from, const std::string& to, Replace replace) override {
    return rename_entry_at(from, to, replace);
  }
};

}  // namespace

}  // namespace os::win32

namespace os {

Platform& native_platform() {
  static win32::Win32Platform instance;
  return instance;
}

// Windows defines COMPUTERNAME and USERNAME for every process.
void provide_standard_environment() {}

}  // namespace os
