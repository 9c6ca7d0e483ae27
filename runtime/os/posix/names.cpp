// Names on POSIX are the bytes the system gives: shown, and passed on, as they are.
#include "runtime/os/os.h"

namespace os {

std::string display_name(std::string_view name) { return std::string(name); }

std::vector<std::string> program_arguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

}  // namespace os
