#include <algorithm>
#include <cstdlib>

#include "runtime/os/listing_order.h"
#include "runtime/os/os.h"
#include "runtime/os/same_contents.h"
#include "runtime/os/spelled_path.h"
#include "runtime/text/ascii.h"

namespace os {

namespace {
Platform* installed = nullptr;
}  // namespace

std::string attribute_letters(unsigned attributes) {
  static constexpr struct {
    unsigned bit;
    char letter;
  } order[] = {{attr_readonly, 'R'},  {attr_hidden, 'H'}, {attr_system, 'S'}, {attr_archive, 'A'},
               {attr_directory, 'D'}, {attr_volume, 'V'}, {attr_link, 'L'}};
  std::string letters;
  for (const auto& entry : order) {
    if ((attributes & entry.bit) != 0) letters += entry.letter;
  }
  return letters;
}

void sort_as_listed(std::vector<DirEntry>& entries) {
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
    const std::string fa = rt::ascii_upper(a.name), fb = rt::ascii_upper(b.name);
    return fa != fb ? fa < fb : a.name < b.name;
  });
}

std::string spelled_parent(const std::string& spelled) {
  const auto cut = spelled.find_last_of("/\\");
  if (cut == std::string::npos) return ".";
  const bool root = cut == 0 || (cut == 2 && spelled[1] == ':');
  return spelled.substr(0, root ? cut + 1 : cut);
}

Result<bool> same_contents(FileHandle& one, FileHandle& other) {
  auto one_size = one.size();
  auto other_size = other.size();
  if (!one_size.ok()) return Result<bool>::failure(one_size.code());
  if (!other_size.ok()) return Result<bool>::failure(other_size.code());
  if (one_size.value() != other_size.value()) return false;
  constexpr std::size_t chunk = 1 << 16;
  std::vector<char> a(chunk), b(chunk);
  for (std::uint64_t at = 0; at < one_size.value(); at += chunk) {
    auto got_a = one.read_at(at, a.data(), chunk);
    auto got_b = other.read_at(at, b.data(), chunk);
    if (!got_a.ok()) return Result<bool>::failure(got_a.code());
    if (!got_b.ok()) return Result<bool>::failure(got_b.code());
    if (got_a.value() != got_b.value() || !std::equal(a.begin(), a.begin() + got_a.value(), b.begin()))
      return false;
    if (got_a.value() < chunk) break;
  }
  return true;
}

WinCode unchanged_target(FileHandle* target, Result<File> earlier) {
  if (target == nullptr) return code::file_invalid;
  if (!earlier.ok()) return earlier.code();
  auto same = same_contents(*target, *earlier.value());
  if (!same.ok()) return same.code();
  return same.value() ? code::ok : code::file_invalid;
}

Platform& platform() { return installed != nullptr ? *installed : native_platform(); }

void end_process(int status) {
  platform().exit_process(status);
  std::abort();  // an exit_process that returns is a broken platform
}

Platform* install_platform(Platform* replacement) {
  Platform* previous = installed;
  installed = replacement;
  return previous;
}

}  // namespace os
