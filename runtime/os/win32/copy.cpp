// The file copy behind the shell's copy: all or nothing. The new content goes to a
// temporary file beside the target, reaches the disk, and replaces the target in one
// step (ReplaceFileW keeps the target's attributes and security), so a crash leaves
// either the old file or the new one, never a part of one.
#include "runtime/os/win32/copy.h"

#include <atomic>
#include <vector>

#include "runtime/os/same_contents.h"
#include "runtime/os/spelled_path.h"
#include "runtime/os/win32/file.h"
#include "runtime/os/win32/removal.h"

namespace os::win32 {

namespace {

bool exists(const std::string& spelled) {
  auto path = system_path(spelled);
  return path.ok() && GetFileAttributesW(path->c_str()) != INVALID_FILE_ATTRIBUTES;
}

WinCode make_parents(const std::string& spelled) {
  const std::string parent = spelled_parent(spelled);
  if (parent == spelled || exists(parent)) return code::ok;
  WinCode above = make_parents(parent);
  if (above != code::ok) return above;
  WinCode made = make_folder_at(parent);
  return made == code::already_exists ? code::ok : made;
}

std::wstring temporary_beside(const std::wstring& target) {
  static std::atomic<unsigned> counter{0};
  return target + L".copy-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
}

WinCode copy_bytes(FileHandle& source, HANDLE target) {
  std::vector<char> buffer(1 << 16);
  std::uint64_t offset = 0;
  for (;;) {
    auto got = source.read_at(offset, buffer.data(), buffer.size());
    if (!got.ok()) return got.code();
    if (got.value() == 0) return code::ok;
    DWORD put = 0;
    if (!WriteFile(target, buffer.data(), static_cast<DWORD>(got.value()), &put, nullptr))
      return last_error();
    if (put != got.value()) return code::disk_full;
    offset += got.value();
  }
}

WinCode write_temporary(FileHandle& source, const std::wstring& temporary) {
  Handle target(
      CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!target.valid()) return last_error();
  WinCode result = copy_bytes(source, target.get());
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

WinCode copy_over(const std::string& source_spelled, const std::string& target_spelled,
                  const std::string* unchanged_from) {
  auto source = open_win32_file(source_spelled, Access::read, Share::shared, Disposition::open_existing);
  if (!source.ok()) return source.code();
  WinCode parents = make_parents(target_spelled);
  if (parents != code::ok) return parents;
  auto target = system_path(target_spelled);
  if (!target.ok()) return target.code();
  const bool replacing = GetFileAttributesW(target->c_str()) != INVALID_FILE_ATTRIBUTES;
  File held_target;
  if (replacing) {
    // Refused while any other program has the target open, before anything is
    // written: the replacement itself would only find out halfway (and Wine's leaves
    // its own temporary files behind when it does). Held, to keep others out, until the
    // replacement, which must open the target itself.
    auto exclusive =
        open_win32_file(target_spelled, Access::read_write, Share::exclusive, Disposition::open_existing);
    if (!exclusive.ok()) return exclusive.code();
    held_target = std::move(exclusive.value());
  }
  if (unchanged_from != nullptr) {
    const WinCode unchanged = unchanged_target(
        held_target.get(),
        open_win32_file(*unchanged_from, Access::read, Share::shared, Disposition::open_existing));
    if (unchanged != code::ok) return unchanged;
  }
  const std::wstring temporary = temporary_beside(target.value());
  WinCode result = write_temporary(*source.value(), temporary);
  held_target.reset();
  if (result == code::ok) result = put_in_place(temporary, target.value(), replacing);
  if (result != code::ok) DeleteFileW(temporary.c_str());
  return result;
}

}  // namespace os::win32
