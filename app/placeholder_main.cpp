/*
 * Sets up the standard environment and error handling, prints the computer and program names, and
 * exits.
 */
#include <cstdio>

#include "runtime/error/errorsys.h"
#include "runtime/os/os.h"
#include "runtime/values/routines.h"

int main() {
  os::provide_standard_environment();
  rt::ERRORSYS();
  std::printf("Delvoka on %s (%s): runtime ready; the window arrives in a later build.\n",
              rt::GETENV("COMPUTERNAME").c_str(), rt::ZQ_PROGNAME().c_str());
  return 0;
}
