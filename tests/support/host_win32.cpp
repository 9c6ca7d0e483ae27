#include <windows.h>
#include <winioctl.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "runtime/text/codepage.h"
#include "tests/support/host.h"
#include "tests/support/wide.h"

namespace testing_support {

void set_environment(const std::string& name, const std::string& value) {
  SetEnvironmentVariableW(wide(name).c_str(), wide(value).c_str());
}

void clear_environment(const std::string& name) { SetEnvironmentVariableW(wide(name).c_str(), nullptr); }

std::string current_directory() {
  std::vector<wchar_t> here(32768);
  const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(here.size()), here.data());
  return narrow(std::wstring(here.data(), length));
}

bool change_directory(const std::string& path) { return SetCurrentDirectoryW(wide(path).c_str()) != 0; }

void make_read_only(const std::string& path) {
  const std::wstring name = wide(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES)
    SetFileAttributesW(name.c_str(), attributes | FILE_ATTRIBUTE_READONLY);
}

void make_hidden(const std::string& path) {
  const std::wstring name = wide(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES)
    SetFileAttributesW(name.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
}

namespace {

// A function only Wine's system libraries export; nullptr elsewhere.
template <class Function>
Function wine_export(const wchar_t* library, const char* name) {
  HMODULE module = GetModuleHandleW(library);
  return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

std::wstring full_path(const std::wstring& path) {
  std::vector<wchar_t> full(32768);
  const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  return std::wstring(full.data(), length);
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A junction: a folder whose reparse data names the target (by its system name, and by
// the name shown), made without privileges.
bool make_junction(const std::wstring& link, const std::wstring& substitute, const std::wstring& print) {
  if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
  HANDLE folder = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  bool made = false;
  if (folder != INVALID_HANDLE_VALUE) {
    // The mount-point reparse buffer: tag, data length, reserved, then the offsets and
    // lengths of the substitute and print names, then both names, each ended by a NUL.
    const auto substitute_bytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    const auto print_bytes = static_cast<WORD>(print.size() * sizeof(wchar_t));
    std::vector<WORD> data = {0, substitute_bytes, static_cast<WORD>(substitute_bytes + sizeof(wchar_t)),
                              print_bytes};
    data.insert(data.end(), substitute.begin(), substitute.end());
    data.push_back(0);
    data.insert(data.end(), print.begin(), print.end());
    data.push_back(0);
    std::vector<BYTE> buffer(8 + data.size() * sizeof(WORD));
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    const auto data_length = static_cast<WORD>(data.size() * sizeof(WORD));
    memcpy(buffer.data(), &tag, 4);
    memcpy(buffer.data() + 4, &data_length, 2);
    memcpy(buffer.data() + 8, data.data(), data_length);
    DWORD returned = 0;
    made = DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                           nullptr, 0, &returned, nullptr) != 0;
    CloseHandle(folder);
  }
  if (!made) RemoveDirectoryW(link.c_str());
  return made;
}

// A path as Wine's Unix side names it; "" outside Wine.
std::wstring unix_path(const std::wstring& path) {
  using UnixName = char*(__cdecl*)(const wchar_t*);
  auto unix_name = wine_export<UnixName>(L"kernel32.dll", "wine_get_unix_file_name");
  char* name = unix_name ? unix_name(path.c_str()) : nullptr;
  if (name == nullptr) return std::wstring();
  std::wstring result = wide(name);
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// Wine runs Unix programs too, but hands back no process to wait for: what the program
// was to do is waited for instead, five seconds at most.
template <class Done>
bool run_unix_program(const wchar_t* program, std::wstring command, Done done) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started))
    return false;
  if (started.hThread != nullptr) CloseHandle(started.hThread);
  if (started.hProcess != nullptr) CloseHandle(started.hProcess);
  for (int waited = 0; waited < 500; ++waited) {
    if (done()) return true;
    Sleep(10);
  }
  return false;
}

// ln makes the link that Wine then shows as a reparse point (to a folder) or as the
// file itself (to a file).
bool make_unix_link(const std::wstring& link, const std::wstring& target) {
  const std::wstring unix_link = unix_path(link), unix_target = unix_path(target);
  if (unix_link.empty() || unix_target.empty()) return false;
  return run_unix_program(L"Z:\\bin\\ln", L"/bin/ln -s \"" + unix_target + L"\" \"" + unix_link + L"\"",
                          [&] { return exists(link); });
}

}  // namespace

bool make_link(const std::string& link, const std::string& target) {
  const std::wstring link_path = full_path(wide(link)), target_path = full_path(wide(target));
  const DWORD attributes = GetFileAttributesW(target_path.c_str());
  const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (folder && make_junction(link_path, L"\\??\\" + target_path, target_path)) return true;
  // Wine answers yes and makes nothing, hence the look afterwards.
  if (!folder &&
      CreateSymbolicLinkW(link_path.c_str(), target_path.c_str(),
                          SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
      exists(link_path))
    return true;
  // A Unix link to a file, Wine shows as the file itself: no link of use to a test.
  return folder && !wine_version().empty() && make_unix_link(link_path, target_path);
}

bool make_unix_link(const std::string& link, const std::string& target) {
  if (wine_version().empty()) return false;
  const std::wstring link_path = full_path(wide(link)), target_path = full_path(wide(target));
  if (exists(target_path)) return make_unix_link(link_path, target_path);
  // A link to nothing Wine does not show: it is made to a stand-in, which then goes.
  HANDLE stand_in =
      CreateFileW(target_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (stand_in == INVALID_HANDLE_VALUE) return false;
  CloseHandle(stand_in);
  const bool linked = make_unix_link(link_path, target_path);
  DeleteFileW(target_path.c_str());
  return linked && !exists(link_path);
}

bool make_mount_point(const std::string& folder) {
  const std::wstring path = full_path(wide(folder));
  wchar_t root[MAX_PATH] = {}, volume[MAX_PATH] = {};
  if (!GetVolumePathNameW(path.c_str(), root, MAX_PATH) ||
      !GetVolumeNameForVolumeMountPointW(root, volume, MAX_PATH))
    return false;
  // "\\?\Volume{...}\" as the system names it in reparse data: "\??\Volume{...}\".
  std::wstring substitute = volume;
  if (substitute.rfind(L"\\\\?\\", 0) != 0) return false;
  substitute.replace(0, 4, L"\\??\\");
  return make_junction(path, substitute, root);
}

bool make_hard_link(const std::string& link, const std::string& target) {
  return CreateHardLinkW(wide(link).c_str(), wide(target).c_str(), nullptr) != 0;
}

std::string piped_text(const std::string& utf8) { return rt::utf8_to_cp1250(utf8); }

std::string wine_version() {
  using VersionQuery = const char*(__cdecl*)();
  auto query = wine_export<VersionQuery>(L"ntdll.dll", "wine_get_version");
  return query ? std::string("Wine ") + query() : std::string();
}

std::string new_temporary_folder() {
  static std::atomic<unsigned> counter{0};
  wchar_t base[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  if (length == 0) throw std::runtime_error("GetTempPathW failed");
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::wstring folder = std::wstring(base, length) + L"delvoka-test-" +
                          std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
    if (CreateDirectoryW(folder.c_str(), nullptr)) return narrow(folder);
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("no temporary folder");
}

namespace {

// Clears the read-only attribute of everything below, links left as they are and not
// entered.
void clear_read_only(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
    SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") clear_read_only(path + L"\\" + name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

void remove_tree(const std::string& root) {
  const std::wstring path = full_path(wide(root));
  clear_read_only(path);
  // Under Wine no Windows call removes a link: each reaches its target. The Unix
  // program removes the tree and the links in it as they are.
  if (!wine_version().empty() && run_unix_program(L"Z:\\bin\\rm", L"/bin/rm -rf \"" + unix_path(path) + L"\"",
                                                  [&] { return !exists(path); }))
    return;
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(path), ignored);
}

}  // namespace testing_support
