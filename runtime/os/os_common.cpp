#include <cstdlib>

#include "runtime/os/os.h"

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
