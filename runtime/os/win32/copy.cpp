// The new content goes to a temporary file beside the target, reaches the disk, and
// replaces the target in one step, so a crash leaves either the old file or the new one,
// never a part of one.
#include "runtime/os/win32/copy.h"

#include <atomic>

#include "runtime/os/file_copy.h"

namespace os::win32 {

namespace {

std::wstring temporary_beside(const std::wstring& target) {
  static std::atomic<unsigned> counter{0};
  return target + L".copy-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
}

WinCode write_all(HANDLE target, const char* bytes, std::size_t n) {
  DWORD put = 0;
  if (!WriteFile(target, bytes, static_cast<DWORD>(n), &put, nullptr)) return last_error();
  return put == n ? code::ok : code::disk_full;
}

WinCode write_temporary(FileHandle& source, const std::wstring& temporary) {
  Handle target(
      CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!target.valid()) return last_error();
  WinCode result = copy_contents(
      source, [&target](const char* bytes, std::size_t n) { return write_all(target.get(), bytes, n); });
  if (result == code::ok && !FlushFileBuffers(target.get())) result = last_error();
  return result;
}

// Puts the temporary file in the target's place, in one step. On Windows the new file
// takes the old one's attributes (Wine leaves the new file's own).
WinCode put_in_place(const std::wstring& temporary, const std::wstring& target, bool replacing) {
  if (replacing) {
    return ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                        nullptr)
               ? code::ok
               : last_error();
  }
  return MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) ? code::ok : last_error();
}

}  // namespace

WinCode replace_target(FileHandle& source, const std::string& target_spelled, File held) {
  auto target = system_path(target_spelled);
  if (!target.ok()) return target.code();
  const bool replacing = held != nullptr;
  const std::wstring temporary = temporary_beside(target.value());
  WinCode result = write_temporary(source, temporary);
  held.reset();
  if (result == code::ok) result = put_in_place(temporary, target.value(), replacing);
  if (result != code::ok) DeleteFileW(temporary.c_str());
  return result;
}

}  // namespace os::win32
