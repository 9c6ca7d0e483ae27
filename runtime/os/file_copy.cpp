#include "runtime/os/file_copy.h"

#include <algorithm>
#include <vector>

namespace os {

namespace {

constexpr std::size_t piece = std::size_t{1} << 16;

// The folder a spelled path lies in: "." for a bare name, the root for a name in it ("\",
// or "C:\"). "\" or "/" separate, as the tool spells paths.
std::string spelled_parent(const std::string& spelled) {
  const auto cut = spelled.find_last_of("/\\");
  if (cut == std::string::npos) return ".";
  const bool root = cut == 0 || (cut == 2 && spelled[1] == ':');
  return spelled.substr(0, root ? cut + 1 : cut);
}

bool missing(WinCode code) { return code == code::file_not_found || code == code::path_not_found; }

WinCode make_parents(Platform& platform, const std::string& spelled) {
  const std::string parent = spelled_parent(spelled);
  if (parent == spelled) return code::ok;
  auto there = platform.file_id(parent);
  if (there.ok()) return code::ok;
  if (missing(there.code())) {
    const WinCode above = make_parents(platform, parent);
    if (above != code::ok) return above;
  }
  const WinCode made = platform.make_dir(parent);
  return made == code::already_exists ? code::ok : made;
}

// The target held exclusively, refused while any other program has it open, before
// anything is written (a replacement would find out only halfway, and Wine's leaves its
// own temporary files behind when it does); none when there is no target yet. An entry that is no file (a
// link that leads nowhere) is never replaced: its refusal stands.
Result<File> hold_target(Platform& platform, const std::string& target) {
  auto held = platform.open_file(target, Access::read_write, Share::exclusive, Disposition::open_existing);
  if (held.ok() || !missing(held.code()) || platform.stat_entry(target).ok()) return held;
  return File();
}

Result<bool> same_contents(FileHandle& one, FileHandle& other) {
  auto one_size = one.size();
  auto other_size = other.size();
  if (!one_size.ok()) return Result<bool>::failure(one_size.code());
  if (!other_size.ok()) return Result<bool>::failure(other_size.code());
  if (one_size.value() != other_size.value()) return false;
  std::vector<char> a(piece), b(piece);
  for (std::uint64_t at = 0; at < one_size.value(); at += piece) {
    auto got_a = one.read_at(at, a.data(), piece);
    auto got_b = other.read_at(at, b.data(), piece);
    if (!got_a.ok()) return Result<bool>::failure(got_a.code());
    if (!got_b.ok()) return Result<bool>::failure(got_b.code());
    if (got_a.value() != got_b.value() || !std::equal(a.begin(), a.begin() + got_a.value(), b.begin()))
      return false;
    if (got_a.value() < piece) break;
  }
  return true;
}

// 0 when the held target (nullptr when there is none) holds the bytes of its earlier copy
// `earlier` (as opened), 1006 when it does not, the code of a failed open or read otherwise.
WinCode unchanged_target(FileHandle* target, Result<File> earlier) {
  if (target == nullptr) return code::file_invalid;
  if (!earlier.ok()) return earlier.code();
  auto same = same_contents(*target, *earlier.value());
  if (!same.ok()) return same.code();
  return same.value() ? code::ok : code::file_invalid;
}

}  // namespace

WinCode copy_over(Platform& platform, const std::string& source, const std::string& target,
                  const std::string* unchanged_from, const Replace& replace) {
  auto from = platform.open_file(source, Access::read, Share::shared, Disposition::open_existing);
  if (!from.ok()) return from.code();
  const WinCode parents = make_parents(platform, target);
  if (parents != code::ok) return parents;
  auto held = hold_target(platform, target);
  if (!held.ok()) return held.code();
  if (unchanged_from != nullptr) {
    const WinCode unchanged = unchanged_target(
        held->get(),
        platform.open_file(*unchanged_from, Access::read, Share::shared, Disposition::open_existing));
    if (unchanged != code::ok) return unchanged;
  }
  return replace(*from.value(), target, std::move(held.value()));
}

WinCode copy_contents(FileHandle& source,
                      const std::function<WinCode(const char* bytes, std::size_t n)>& put) {
  std::vector<char> buffer(piece);
  for (std::uint64_t offset = 0;;) {
    auto got = source.read_at(offset, buffer.data(), buffer.size());
    if (!got.ok()) return got.code();
    if (got.value() == 0) return code::ok;
    const WinCode written = put(buffer.data(), got.value());
    if (written != code::ok) return written;
    offset += got.value();
  }
}

}  // namespace os
