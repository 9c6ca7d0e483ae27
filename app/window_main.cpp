// The window program: the runtime's start-up, the window layer (Qt, or the native
// Windows controls), then MAIN.
#include "app/delvoka.h"
#include "runtime/error/errorsys.h"
#include "runtime/os/os.h"
#include "ui/ui.h"
#include "ui/window_toolkit.h"

int main() {
  os::provide_standard_environment();
  rt::ERRORSYS();
  ui::install_window_toolkit();
  ui::start_up();
  delvoka::MAIN();
  ui::exit_routine();
}
