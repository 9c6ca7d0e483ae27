#include "runtime/os/win32/read_view.h"

#include <cstring>
#include <cwctype>
#include <string>

namespace os::win32 {

namespace {

// Far beyond any table; a larger file is read with ReadFile rather than take this much
// of the address space.
constexpr std::uint64_t largest_view = std::uint64_t{1} << 30;

// The handle's final path in its drive-letter form: "\\?\C:\..." or "\\?\UNC\...".
std::wstring final_path(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);  // too small: length is the size needed
  }
  return {};
}

}  // namespace

bool on_local_disk(HANDLE file) {
  std::wstring path = final_path(file);
  constexpr std::wstring_view long_prefix = L"\\\\?\\";
  if (path.compare(0, long_prefix.size(), long_prefix) == 0) path.erase(0, long_prefix.size());
  // A drive letter and its root; everything else (UNC\server\share, a volume GUID) is
  // not known to be local.
  if (path.size() < 3 || path[1] != L':' || path[2] != L'\\' || std::iswalpha(path[0]) == 0) return false;
  const std::wstring root = path.substr(0, 3);
  switch (GetDriveTypeW(root.c_str())) {
    case DRIVE_FIXED:
    case DRIVE_REMOVABLE:
    case DRIVE_RAMDISK:
      return true;
    default:
      return false;
  }
}

bool ReadView::copy(HANDLE file, std::uint64_t offset, void* buffer, std::size_t n) {
  if (n == 0 || n > largest_view || offset > largest_view - n) return false;
  const std::uint64_t end = offset + n;
  if (end > viewed_ && !cover(file, end)) return false;
  std::memcpy(buffer, base_ + offset, n);
  return true;
}

void ReadView::release() {
  if (base_ != nullptr) UnmapViewOfFile(base_);
  base_ = nullptr;
  viewed_ = 0;
}

bool ReadView::cover(HANDLE file, std::uint64_t end) {
  if (use_ == Use::unchecked) use_ = on_local_disk(file) ? Use::usable : Use::unusable;
  if (use_ != Use::usable) return false;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) return false;
  const auto bytes = static_cast<std::uint64_t>(size.QuadPart);
  if (end > bytes || bytes > largest_view) return false;
  release();
  // A read-only view cannot reach past the end of the file, so it covers the file as it
  // is; records appended later are viewed afresh when a read first reaches them.
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) {
    use_ = Use::unusable;
    return false;
  }
  // The view keeps the mapping object, and the file, alive on its own.
  void* address = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(bytes));
  CloseHandle(mapping);
  if (address == nullptr) {
    use_ = Use::unusable;
    return false;
  }
  base_ = static_cast<const unsigned char*>(address);
  viewed_ = bytes;
  return true;
}

}  // namespace os::win32
