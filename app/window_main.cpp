// The window program: the runtime's start-up, the window layer (Qt, or the native
// Windows controls), then MAIN. It takes no arguments but --version.
#include <iostream>
#include <string_view>

#include "app/delvoka.h"
#include "app/window_restore.h"
#include "delvoka/version.h"
#include "runtime/error/errorsys.h"
#include "runtime/os/os.h"
#include "ui/ui.h"
#include "ui/window_toolkit.h"

int main(int argc, char** argv) {
  // Answered before the window layer starts, so that it needs no display.
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::cout << "delvoka " << delvoka::version << "\n";
    return 0;
  }
  os::provide_standard_environment();
  rt::ERRORSYS();
  ui::install_window_toolkit();
  ui::start_up();
  // The window offers the restore command; the console restores on --restore instead.
  delvoka::set_restore_archive(delvoka::restore_client_from);
  delvoka::MAIN();
  ui::exit_routine();
}
