// The window program: the runtime's start-up, the Qt window layer, then MAIN.
#include "app/delvoka.h"
#include "runtime/error/errorsys.h"
#include "runtime/os/os.h"
#include "ui/qt_toolkit.h"
#include "ui/ui.h"

int main() {
  os::provide_standard_environment();
  rt::ERRORSYS();
  ui::qt::install();
  ui::start_up();
  delvoka::MAIN();
  ui::exit_routine();
}
