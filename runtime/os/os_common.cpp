/*
 * Platform-neutral helpers: attribute letters, the listing order of a folder, case-insensitive
 * lookup of one name among many, and the process-wide Platform that platform() hands out, which
 * install_platform can swap and end_process uses to exit.
 */
#include <algorithm>
#include <cstdlib>

#include "runtime/os/folded_lookup.h"
#include "runtime/os/listing_order.h"
#include "runtime/os/os.h"
#include "runtime/text/ascii.h"

namespace os {

namespace {
// Null means platform() falls back to native_platform().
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
  // Windows enumerates NTFS folders by name without regard to case, never by hash order.
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
    const int folded = rt::compare_ignoring_case(a.name, b.name);
    // Names equal but for case fall back to byte order, so "A" precedes "a" and the order stays
    // deterministic.
    return folded != 0 ? folded < 0 : a.name < b.name;
  });
}

Result<std::string> find_folded(std::string_view spelled, const NextName& next_name) {
  std::optional<std::string> found;
  while (const std::optional<std::string_view> name = next_name()) {
    if (!rt::equal_ignoring_case(*name, spelled)) continue;
    // A second case-insensitive match makes the spelling ambiguous.
    if (found) return Result<std::string>::failure(code::invalid_name);
    found = std::string(*name);
  }
  if (!found) return Result<std::string>::failure(code::file_not_found);
  return std::move(*found);
}

Platform& platform() { return installed != nullptr ? *installed : native_platform(); }

void end_process(int status) {
  platform().exit_process(status);
  std::abort();  // an exit_process that returns is a broken platform
}

Platform* install_platform(Platform* replacement) {
  // Returning the previous one lets a caller restore it; passing nullptr returns to the native
  // platform.
  Platform* previous = installed;
  installed = replacement;
  return previous;
}

}  // namespace os
