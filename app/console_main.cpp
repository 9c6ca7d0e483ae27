// The console front end: the same routines on a machine without a display. The window
// lives in memory; the operator lists the clients, toggles marks by row and starts the
// purge run from the terminal (or from the command line, for unattended use).
#include <iostream>

#include "app/client_table.h"
#include "app/console.h"
#include "app/delvoka.h"
#include "delvoka/version.h"
#include "runtime/error/errorsys.h"
#include "runtime/os/os.h"
#include "runtime/os/terminal.h"
#include "runtime/values/routines.h"
#include "ui/memory_toolkit.h"
#include "ui/ui.h"

namespace {

// The window program beside this one: this program's file name without "-console"
// ("delvoka" here, "delvoka.exe" on Windows), so that both take the same guard.
std::string window_program_beside() {
  std::string own = rt::ZQ_PROGNAME();
  const std::size_t folder_end = own.find_last_of("\\/");
  const std::size_t suffix = own.rfind("-console");
  if (suffix == std::string::npos || (folder_end != std::string::npos && suffix < folder_end))
    return delvoka::program_folder() + "/delvoka";
  return own.erase(suffix, std::string("-console").size());
}

}  // namespace

int main(int argc, char** argv) {
  auto request = delvoka::console::parse_arguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!request) {
    std::cerr << delvoka::console::usage;
    return 64;
  }
  if (request->help) {
    std::cout << delvoka::console::usage;
    return 0;
  }
  if (request->version) {
    std::cout << "delvoka " << delvoka::version << "\n";
    return 0;
  }
  os::provide_standard_environment();
  rt::ERRORSYS();
  // Unattended scripts need to know how the run went: the process ends with the status
  // the session earned, where the window program ends with 0.
  delvoka::console::Session session(*request, os::terminal_input(), os::terminal_output());
  session.install();
  // The window program beside this one and this front end exclude each other: both
  // hold the guard named from the window program's path.
  ui::set_guarded_program(window_program_beside());
  ui::start_up();
  session.watch_fatal_report();
  delvoka::MAIN();
  ui::exit_routine();
}
