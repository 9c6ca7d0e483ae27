// Saves a picture of the Win32 main window, frame included, with a few clients, some
// of them marked and one selected, for reviewing the artwork and the layout under
// Wine (the test run keeps one in its build folder):
//
//   DISPLAY=:N wine build-windows/tests/ui/ui_screenshot_win32.exe window.png
#include <cstdio>

#include "tests/support/win32_access.h"
#include "tests/ui/ui_fixture.h"
#include "tests/ui/win32_capture.h"
#include "ui/ui.h"
#include "ui/win32_toolkit.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.png\n", argv[0]);
    return 2;
  }
  ui::win32::install();
  ui_testing::define_main_window();
  ui_testing::add_review_clients();
  ui::DOMETHOD("Win1", "Center");
  HWND window = ui::win32::window_handle("Win1");
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  ui::SETPROPERTY("Win1", "Klijenti", "value", rt::Value(4));
  ui::DOMETHOD("Win1", "Klijenti", "setfocus");
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  ui::PROCESSMESSAGES();
  if (!ui_testing::save_png(ui_testing::capture_window(window), argv[1])) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
