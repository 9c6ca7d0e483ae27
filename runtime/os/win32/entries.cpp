/*
 * Turns what Windows reports about files into the layer's entries and times, and gives the folder
 * code its handle-level steps: identifying the file a handle reaches, checking that it is a
 * folder's entry of a given name, and deleting through it. entry_from, built from attributes_from,
 * to_local and exact_time, serves both list_folder and describe_entry, which work from spelled
 * paths through FindFirstFileExW.
 */
#include "runtime/os/win32/entries.h"

#include <algorithm>
#include <vector>

#include "runtime/os/listing_order.h"

namespace os::win32 {

namespace {

// The form of FileDispositionInfoEx that Windows 10 (1709 and later) offers: the name
// goes at once instead of when the last handle closes, so a folder emptied while
// another program holds one of its files (shared for deletion) is empty at once.
constexpr auto disposition_info_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD delete_flag = 0x1, posix_semantics_flag = 0x2;

// Closes the listing search when its unique_ptr goes, on every return.
struct FindCloser {
  void operator()(HANDLE search) const { FindClose(search); }
};

// Joins the two 32-bit halves of a found size: high 1 and low 5 give 4294967301.
std::uint64_t size_of(const WIN32_FIND_DATAW& found) {
  return (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
}

}  // namespace

// A reparse point is marked only as a link, so a link to a folder carries attr_link without
// attr_directory.
unsigned attributes_from(DWORD native) {
  unsigned attributes = 0;
  if ((native & FILE_ATTRIBUTE_READONLY) != 0) attributes |= attr_readonly;
  if ((native & FILE_ATTRIBUTE_HIDDEN) != 0) attributes |= attr_hidden;
  if ((native & FILE_ATTRIBUTE_SYSTEM) != 0) attributes |= attr_system;
  if ((native & FILE_ATTRIBUTE_ARCHIVE) != 0) attributes |= attr_archive;
  if ((native & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    attributes |= attr_link;
  } else if ((native & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    attributes |= attr_directory;
  }
  return attributes;
}

// A time the system cannot convert, or cannot place in the local zone, comes back as a default
// LocalDateTime, not a failure.
LocalDateTime to_local(const FILETIME& utc) {
  SYSTEMTIME universal{}, local{};
  if (!FileTimeToSystemTime(&utc, &universal) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
    return LocalDateTime{};
  return LocalDateTime{local.wYear,   local.wMonth,  local.wDay,         local.wHour,
                       local.wMinute, local.wSecond, local.wMilliseconds};
}

namespace {

constexpr std::int64_t ticks_per_second = 10000000;
constexpr std::int64_t seconds_from_1601_to_1970 = 11644473600;

}  // namespace

// FILETIME counts 100-nanosecond ticks since 1601; whole seconds are moved to 1970 and the rest
// becomes nanoseconds: 116444736000000015 ticks give 0 seconds and 1500 nanoseconds.
FileTime exact_time(const FILETIME& utc) {
  const auto ticks =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(utc.dwHighDateTime) << 32) | utc.dwLowDateTime);
  const std::int64_t seconds = ticks / ticks_per_second;
  return FileTime{seconds - seconds_from_1601_to_1970,
                  static_cast<std::uint32_t>(ticks % ticks_per_second * 100)};
}

// The reverse of exact_time: false before 1601 or where the ticks would overflow 64 bits;
// nanoseconds below a tick are dropped, 1550 giving 15 ticks.
bool system_time_of(const FileTime& exact, LARGE_INTEGER& utc) {
  const std::int64_t seconds = exact.seconds + seconds_from_1601_to_1970;
  if (seconds < 0 || seconds > INT64_MAX / ticks_per_second - 1) return false;
  utc.QuadPart = seconds * ticks_per_second + exact.nanoseconds / 100;
  return true;
}

// A folder gets size 0 whatever the system reports.
DirEntry entry_from(std::wstring_view name, DWORD native, std::uint64_t size, const FILETIME& modified) {
  DirEntry entry;
  entry.name = system_text(name);
  entry.attributes = attributes_from(native);
  entry.size = (native & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : size;
  entry.modified = to_local(modified);
  entry.modified_exact = exact_time(modified);
  return entry;
}

bool handle_attributes(HANDLE handle, DWORD& attributes) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) return false;
  attributes = tag.FileAttributes;
  return true;
}

// A file's identity: the volume serial number and the 64-bit file index joined from its halves.
Result<FileId> handle_id(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return Result<FileId>::failure(last_error());
  return FileId{info.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

namespace {

// The path of an open handle on its volume, as the system resolves it ("\\dir\\name");
// empty when the system cannot tell. Unlike the final path, it has no length limit under
// Wine.
std::wstring path_on_volume(HANDLE handle) {
  // Most paths fit the first buffer; the second holds the longest there is.
  for (const std::size_t units : {std::size_t{512}, std::size_t{32768}}) {
    std::vector<std::uint64_t> buffer((sizeof(FILE_NAME_INFO) + units * sizeof(wchar_t)) / 8 + 1);
    const auto bytes = static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t));
    if (GetFileInformationByHandleEx(handle, FileNameInfo, buffer.data(), bytes)) {
      const auto* info = reinterpret_cast<const FILE_NAME_INFO*>(buffer.data());
      return std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t));
    }
    // Only a buffer too small moves on to the larger one; any other refusal ends the attempt.
    if (GetLastError() != ERROR_MORE_DATA) break;
  }
  return std::wstring();
}

}  // namespace

// Same volume first, then the opened entry's path on the volume must equal the folder's path plus
// the name, ignoring case: folder \data and name a.txt need \data\a.txt, and a root folder,
// already ending in a backslash, gets no second one. Anything the system cannot answer counts as
// not the entry.
bool is_entry_of(HANDLE opened, HANDLE folder, std::wstring_view name) {
  auto entry_id = handle_id(opened), folder_id = handle_id(folder);
  if (!entry_id.ok() || !folder_id.ok() || entry_id->device != folder_id->device) return false;
  const std::wstring entry = path_on_volume(opened);
  std::wstring expected = path_on_volume(folder);
  if (entry.empty() || expected.empty()) return false;
  if (expected.back() != L'\\') expected += L'\\';
  expected += name;
  return CompareStringOrdinal(entry.data(), static_cast<int>(entry.size()), expected.data(),
                              static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

// One DWORD of flags, laid out as the extended disposition information: deletion with POSIX
// semantics.
WinCode delete_through(HANDLE handle) {
  struct {
    DWORD flags;
  } at_once{delete_flag | posix_semantics_flag};
  if (SetFileInformationByHandle(handle, disposition_info_ex, &at_once, sizeof at_once)) return code::ok;
  const DWORD refusal = GetLastError();
  // Older systems, and file systems without it, refuse the flag itself; only then the
  // classic form, which the refusals that matter (5, 32, 145) come from as well.
  if (refusal != ERROR_INVALID_PARAMETER && refusal != ERROR_INVALID_FUNCTION &&
      refusal != ERROR_NOT_SUPPORTED)
    return refusal;
  FILE_DISPOSITION_INFO on_close{TRUE};
  return SetFileInformationByHandle(handle, FileDispositionInfo, &on_close, sizeof on_close) ? code::ok
                                                                                             : last_error();
}

Result<std::vector<DirEntry>> list_folder(const std::string& spelled) {
  using Listing = Result<std::vector<DirEntry>>;
  auto folder = system_path(spelled);
  if (!folder.ok()) return Listing::failure(folder.code());
  // Never through a link: a link to a folder lists nothing.
  const DWORD own = GetFileAttributesW(folder->c_str());
  if (own == INVALID_FILE_ATTRIBUTES) return Listing::failure(last_error());
  // A link, even to a folder, and anything that is not a folder fail as code::directory.
  if ((own & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || (own & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return Listing::failure(code::directory);

  WIN32_FIND_DATAW found{};
  // Every name in the folder; a path already ending in a backslash, such as a drive root, takes no
  // second one.
  const std::wstring pattern = folder.value() + (folder->back() == L'\\' ? L"*" : L"\\*");
  std::unique_ptr<void, FindCloser> search(FindFirstFileExW(
      pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
  if (search.get() == INVALID_HANDLE_VALUE) {
    // A failed search yields INVALID_HANDLE_VALUE, not null, so the pointer lets go of it before
    // FindCloser could close it.
    search.release();
    return Listing::failure(last_error());
  }
  std::vector<DirEntry> entries;
  // The first search already filled found, so the loop stores before it asks for more.
  do {
    entries.push_back(
        entry_from(found.cFileName, found.dwFileAttributes, size_of(found), found.ftLastWriteTime));
  } while (FindNextFileW(search.get(), &found));
  // FindNextFileW stops both at the end and on an error; only ERROR_NO_MORE_FILES keeps the
  // listing, anything else discards what was gathered.
  if (GetLastError() != ERROR_NO_MORE_FILES) return Listing::failure(last_error());
  sort_as_listed(entries);
  return entries;
}

Result<DirEntry> describe_entry(const std::string& spelled) {
  auto path = system_path(spelled);
  if (!path.ok()) return Result<DirEntry>::failure(path.code());
  // A wildcard in the name would make the search below a pattern.
  const std::size_t cut = path->find_last_of(L'\\');
  if (!is_valid_entry_name(std::wstring_view(path.value()).substr(cut + 1)))
    return Result<DirEntry>::failure(code::invalid_name);
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileExW(path->c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return Result<DirEntry>::failure(last_error());
  FindClose(search);
  return entry_from(found.cFileName, found.dwFileAttributes, size_of(found), found.ftLastWriteTime);
}

}  // namespace os::win32
