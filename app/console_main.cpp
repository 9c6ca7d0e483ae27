// The console front end: the same routines on a machine without a display. The window
// lives in memory; the operator lists the clients, toggles marks by row and starts the
// purge run from the terminal (or from the command line, for unattended use).
#include <iostream>

#include "app/client_table.h"
#include "app/console.h"
#include "app/delvoka.h"
#include "runtime/error/errorsys.h"
#include "runtime/os/os.h"
#include "ui/memory_toolkit.h"
#include "ui/ui.h"

int main(int argc, char** argv) {
  auto request = delvoka::console::parse_arguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!request) {
    std::cerr << delvoka::console::usage;
    return 2;
  }
  os::provide_standard_environment();
  rt::ERRORSYS();
  delvoka::console::Session session(*request, std::cin, std::cout);
  session.install_toolkit();
  // The window program beside this one and this front end exclude each other: both
  // hold the guard named from the window program's path.
  ui::set_guarded_program(delvoka::program_folder() + "/delvoka");
  ui::start_up();
  delvoka::MAIN();
  ui::exit_routine();
}
