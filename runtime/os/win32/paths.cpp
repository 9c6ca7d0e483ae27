/*
 * Turns a caller's path into the long-path form through system_path, then either opens it to read
 * which file it names, or walks its components after the root and asks the file system how each
 * existing one is spelled. The walk stops looking once a component is missing, so the rest keep
 * the caller's spelling, and the result is shown without the long-path prefix.
 */
#include "runtime/os/win32/paths.h"

namespace os::win32 {

namespace {

// Where the components of a long-path form begin: after "\\?\C:\" or "\\?\UNC\server\share\".
std::size_t root_length(const std::wstring& path) {
  // Index 8 is just past "\\?\UNC\": for "\\?\UNC\srv\sh\a" the server ends at 11 and the share at
  // 14, so components begin at 15.
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    std::size_t server_end = path.find(L'\\', 8);
    if (server_end == std::wstring::npos) return path.size();
    std::size_t share_end = path.find(L'\\', server_end + 1);
    return share_end == std::wstring::npos ? path.size() : share_end + 1;
  }
  // Index 4 is just past "\\?\": for "\\?\C:\x" the drive ends at 6, so components begin at 7.
  std::size_t drive_end = path.find(L'\\', 4);
  return drive_end == std::wstring::npos ? path.size() : drive_end + 1;
}

// The path as programs show it: without the long-path prefix.
std::wstring shown(const std::wstring& path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

// The file system's spelling of one existing entry; empty when there is none.
std::wstring stored_spelling(const std::wstring& path) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return std::wstring();
  FindClose(search);
  return found.cFileName;
}

}  // namespace

Result<FileId> id_of(const std::string& spelled) {
  auto path = system_path(spelled);
  if (!path.ok()) return Result<FileId>::failure(path.code());
  Handle handle(CreateFileW(path->c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) return Result<FileId>::failure(last_error());
  return handle_id(handle.get());
}

Result<std::string> resolve_spelling(const std::string& spelled) {
  auto path = system_path(spelled);
  if (!path.ok()) return Result<std::string>::failure(path.code());
  const std::wstring& full = path.value();
  std::size_t start = root_length(full);
  std::wstring resolved = full.substr(0, start);
  bool reachable = true;
  while (start < full.size()) {
    std::size_t end = full.find(L'\\', start);
    if (end == std::wstring::npos) end = full.size();
    std::wstring component = full.substr(start, end - start);
    // Once one component is not found, nothing below it can exist, so no later component is looked
    // up.
    if (reachable && is_valid_entry_name(component)) {
      std::wstring stored = stored_spelling(resolved + component);
      if (stored.empty()) {
        reachable = false;
      } else {
        component = stored;
      }
    }
    resolved += component;
    if (end < full.size()) resolved += L'\\';
    start = end + 1;
  }
  return system_text(shown(resolved));
}

}  // namespace os::win32
