/*
 * Reading /proc: telling process-id folder names apart and reading a small file whole.
 */
#include "runtime/os/posix/procfs.h"

#include <fstream>
#include <sstream>

namespace os::posix {

// An empty name is not a process id.
bool is_pid(const char* name) {
  if (*name == '\0') return false;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return true;
}

std::string read_small_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace os::posix
