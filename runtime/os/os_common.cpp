#include <algorithm>
#include <cstdlib>

#include "runtime/os/listing_order.h"
#include "runtime/os/os.h"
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
