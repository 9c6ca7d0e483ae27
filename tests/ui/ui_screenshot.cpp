// Saves a picture of the main window's client area with a few clients, some of them
// marked and one selected, for reviewing the artwork and the layout:
//
//   QT_QPA_PLATFORM=offscreen build/tests/ui/ui_screenshot window.png
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <cstdio>

#include "tests/ui/ui_fixture.h"
#include "ui/qt/qt_access.h"
#include "ui/qt_toolkit.h"
#include "ui/ui.h"

namespace {

struct Client {
  int mark;
  const char* name;
  const char* number;
};

constexpr Client clients[] = {
    {0, "Alfa d.o.o.", "1"},           {1, "Brodogradilište Šibenik", "12"},
    {0, "Čistoća j.d.o.o.", "27"},     {1, "Đurđevac trgovina", "101"},
    {0, "Elektra & Sinovi", "230"},    {0, "Ferenčak obrt", "512"},
    {1, "Gradska ljekarna", "777"},    {0, "Hotel Žal", "1024"},
    {0, "Ivanić pekarna", "2048"},     {0, "Jadran promet d.d.", "4095"},
    {1, "Kovačić i partneri", "9999"}, {0, "Lučka uprava", "-5"},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.png\n", argv[0]);
    return 2;
  }
  ui::qt::install();
  ui_testing::define_main_window();
  for (const Client& client : clients) {
    ui::DOMETHOD("Win1", "Klijenti", "additem",
                 ui_testing::client_row(client.mark, ui_testing::cp(client.name), client.number));
  }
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
