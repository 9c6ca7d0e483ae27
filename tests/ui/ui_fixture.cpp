/*
 * Supplies the window tests' shared pieces: the main window built through the ui DEFINE calls with
 * the caller's actions bound, twelve sample clients added to the Klijenti grid, Windows-1250
 * conversion, the caption that hot-key reading shows, and an error recorder that swaps the error
 * handler for its lifetime.
 */
#include "tests/ui/ui_fixture.h"

#include "runtime/text/codepage.h"
#include "ui/ui.h"

namespace ui_testing {

namespace {

struct Client {
  int mark;
  const char* name;
  const char* number;
};

// Names are UTF-8 here and converted with cp when added; marks are 0 or 1, and numbers are kept as
// text, -5 included.
constexpr Client review_clients[] = {
    {0, "Alfa d.o.o.", "1"},           {1, "Brodogradilište Šibenik", "12"},
    {0, "Čistoća j.d.o.o.", "27"},     {1, "Đurđevac trgovina", "101"},
    {0, "Elektra & Sinovi", "230"},    {0, "Ferenčak obrt", "512"},
    {1, "Gradska ljekarna", "777"},    {0, "Hotel Žal", "1024"},
    {0, "Ivanić pekarna", "2048"},     {0, "Jadran promet d.d.", "4095"},
    {1, "Kovačić i partneri", "9999"}, {0, "Lučka uprava", "-5"},
};

}  // namespace

void add_review_clients() {
  for (const Client& client : review_clients) {
    // Each row is added through the grid's additem method, in array order.
    ui::DOMETHOD("Win1", "Klijenti", "additem", client_row(client.mark, cp(client.name), client.number));
  }
}

ArchiveInFolder::ArchiveInFolder()
    : name(
          "KL_001_20261217-203015_\xC4\x90ur\xC4\x91"
          "a.zip"),  // "Đurđa"
      choice{cp("Vrati klijenta iz arhive (Đurđa)"), folder.path(), cp("Arhive klijenata"), "KL_*.zip"} {
  // Creates the archive file so that the file choice finds it in the folder.
  folder.write(name, "PK");
}

std::string cp(const char* utf8) { return rt::utf8_to_cp1250(utf8); }

// Examples: "A&&B" shows "A&B", "&Open" shows "Open", and a trailing lone "&" is dropped.
std::string shown_caption(const std::string& given) {
  std::string shown;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (given[i] != '&') {
      shown += given[i];
    } else if (i + 1 < given.size() && given[i + 1] == '&') {
      shown += '&';
      ++i;
    }
  }
  return shown;
}

rt::Value client_row(long long mark, const std::string& name, const std::string& number) {
  // The mark is stored as an integer number, the name and number as text.
  return rt::Value(rt::Array{rt::Value(rt::Number::integer(mark)), rt::Value(name), rt::Value(number)});
}

void define_main_window(const MainWindowActions& actions) {
  ui::DEFINEWINDOW({.name = "Win1",
                    .caption = "Brisanje klijenata v1.1",
                    .width = 400,
                    .height = 480,
                    .icon = "app",
                    .on_init = actions.on_init});
  ui::DEFINEIMAGE({.name = "img1", .width = 407, .height = 54, .picture = "zef"});
  ui::DEFINEGRID({.name = "Klijenti",
                  .column = 10,
                  .row = 70,
                  .width = 370,
                  .height = 330,
                  .columns = {{"Brisati", 50}, {"Klijent", 260}, {"Broj", 40}},
                  .images = {"ne", "da"},
                  .value = 1,
                  .on_double_click = actions.on_double_click});
  ui::DEFINEBUTTON({.name = "Btn1",
                    .column = 120,
                    .row = 410,
                    .width = 160,
                    .height = 22,
                    .caption = cp("Briši označene"),
                    .on_click = actions.on_purge});
  ui::DEFINEBUTTON({.name = "Btn2",
                    .column = 360,
                    .row = 410,
                    .width = 20,
                    .height = 22,
                    .caption = "?",
                    .on_click = actions.on_help});
  ui::ENDWINDOW();
}

ErrorRecorder::ErrorRecorder()
    : previous_(rt::ERRORBLOCK([this](rt::ERROR_& error) {
        records.push_back(error);
        return rt::Value(false);
      })) {}

ErrorRecorder::~ErrorRecorder() { rt::ERRORBLOCK(previous_); }

}  // namespace ui_testing
