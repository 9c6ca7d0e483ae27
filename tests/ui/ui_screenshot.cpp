// Saves a picture of the main window's client area with a few clients, some of them
// marked and one selected, for reviewing the artwork and the layout:
//
//   QT_QPA_PLATFORM=offscreen build/tests/ui/ui_screenshot window.png
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <cstdio>

#include "tests/support/qt_access.h"
#include "tests/ui/ui_fixture.h"
#include "ui/qt_toolkit.h"
#include "ui/ui.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.png\n", argv[0]);
    return 2;
  }
  ui::qt::install();
  ui_testing::define_main_window();
  ui_testing::add_review_clients();
  QWidget* window = ui::qt::window_widget("Win1");
  window->show();
  ui::SETPROPERTY("Win1", "Klijenti", "value", rt::Value(4));
  ui::DOMETHOD("Win1", "Klijenti", "setfocus");
  QApplication::processEvents();
  if (!window->grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
