// Lays out a demo data tree in a folder (the folder of the built programs, by the run
// command): an old eight-field client table of Croatian clients, which the first start
// upgrades (without a box: Kopiraj.log, the backup and the rebuild table record it),
// and the thirteen module folders with client folders holding nested folders and
// hidden files. One client carries a read-only file, so that its purge fails and the
// log shows why.
//
//   delvoka-demo-tree FOLDER [--reset]
//
// A tree laid out before is kept, with the logs and marks of the runs on it, unless
// --reset asks for a new one; even then it is replaced only when this program made it
// (a marker file says so). A tree whose laying out did not end (the marker says so too)
// is laid out anew. Exit status: 0 laid out or kept, 1 refused or failed, 2 usage.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

#include "app/client_table.h"
#include "app/folder_removal.h"
#include "engine/db.h"
#include "runtime/error/errorsys.h"
#include "runtime/os/os.h"
#include "runtime/text/codepage.h"
#include "runtime/values/routines.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* marker = ".delvoka-demo";
constexpr const char* laying_out = "delvoka-demo-tree is laying out this tree\n";
constexpr const char* made = "made by delvoka-demo-tree\n";

// The standard library's paths take UTF-8 as the layer's system text is, so a folder
// keeps its letters on every system; the ANSI forms of a Windows path would lose them.
fs::path path_of(const std::string& system_text) {
  return fs::path(std::u8string(system_text.begin(), system_text.end()));
}
std::string text_of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

struct DemoClient {
  int number;
  const char* name;  // UTF-8 here; Windows-1250 in the table
  const char* place;
};

constexpr DemoClient clients[] = {
    {1, "Ćevapi Žnidaršić d.o.o.", "Zagreb"},
    {2, "Đurđević i sinovi", "Osijek"},
    {3, "Šimunović obrt", "Split"},
    {4, "Čačić transport", "Rijeka"},
    {5, "Kožarija Bošnjak", "Varaždin"},
    {7, "Ljekarna Pećina", "Zadar"},
    {8, "Mliječni put j.d.o.o.", "Karlovac"},
    {9, "Brodogradnja Šoić", "Pula"},
    {11, "Cvjećarnica Ružica", "Čakovec"},
    {12, "Tiskara Grafičar", "Sisak"},
    {14, "Pekara Đakovčanka", "Đakovo"},
    {15, "Auto-servis Žužić", "Poreč"},
    {17, "Vinarija Kozjak", "Kaštela"},
    {18, "Stolarija Hrastić", "Vinkovci"},
    {21, "Računovodstvo Babić", "Zagreb"},
    {23, "Ribarnica Šarić", "Šibenik"},
    {25, "Građevina Matić d.d.", "Slavonski Brod"},
    {28, "Frizerski salon Čupko", "Koprivnica"},
    {30, "Knjižara Slovo", "Dubrovnik"},
    {33, "Mesnica Ćosić", "Vukovar"},
    {42, "Elektro Žarić", "Bjelovar"},
    {56, "Optika Vidić", "Požega"},
    {77, "Turistička agencija Jadran", "Makarska"},
    {101, "Pčelarstvo Medić", "Gospić"},
    {123, "Informatika Šestan", "Zagreb"},
};

// The client table's layout before the delete mark was added.
rt::Value layout_of_old_table() {
  rt::Value fields = delvoka::current_layout();
  fields.array().pop_back();
  return fields;
}

bool write_client_table(const fs::path& data) {
  const std::string table = text_of(data / "klijenti.dbf");
  if (!db::DBCREATE(table, layout_of_old_table())) return false;
  db::DBSELECTAREA(1);
  if (!db::DBUSEAREA(false, {}, table, std::nullopt, false, false)) return false;
  for (const DemoClient& client : clients) {
    db::DBAPPEND();
    db::FIELDPUT(1, rt::Value(rt::Number::integer(client.number, 4)));
    db::FIELDPUT(2, rt::Value(rt::Date::from_ymd(2010 + client.number % 15, 1 + client.number % 12,
                                                 1 + client.number % 28)));
    db::FIELDPUT(3, rt::Value("  " + rt::utf8_to_cp1250(client.name) + " "));
    db::FIELDPUT(4, rt::Value(rt::utf8_to_cp1250(client.place)));
    db::FIELDPUT(5, rt::Value("HR12 2360 0001 1012 " + std::to_string(3456700 + client.number)));
    db::FIELDPUT(7, rt::Value("01/555-" + std::to_string(1000 + client.number)));
    db::FIELDPUT(8, rt::Value(client.number % 2 == 0 ? "A" : "B"));
  }
  db::DBCLOSEALL();
  return true;
}

void write_text(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + text_of(file));
}

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_client_folders(const fs::path& data) {
  int module_index = 0;
  for (const char* module : delvoka::module_folders) {
    const fs::path module_folder = data / module;
    fs::create_directories(module_folder);
    write_text(module_folder / "KL_000" / "predlozak.txt", "template of a new client\r\n");
    for (const DemoClient& client : clients) {
      if ((client.number + module_index) % 3 == 0) continue;  // not every client works in every module
      const fs::path folder =
          module_folder / delvoka::client_folder_name(rt::Number::integer(client.number, 4));
      write_text(folder / "glavna.knj", "ledger of client " + std::to_string(client.number) + "\r\n");
      write_text(folder / "2024" / "12" / "izvod.txt", "statement\r\n");
      write_text(folder / "2025" / ".postavke", "hidden settings\r\n");
      fs::create_directories(folder / "prazno");
    }
    ++module_index;
  }
  // Client 7's purge fails on this file: it has no write permission.
  const fs::path locked = data / "MORV" / "KL_007" / "zakljucano.txt";
  write_text(locked, "read-only: the purge of client 7 stops here\r\n");
  fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// A failure of the table engine ends the program with status 1 and says why, where the
// tool's own error handling would end it with 0.
void end_on_engine_failure() {
  rt::set_fatal_report([](rt::ERROR_& error) {
    std::cerr << "cannot lay out the demo data tree: " << error.DESCRIPTION() << " "
              << os::display_name(error.FILENAME()) << " (" << error.OSCODE() << ")\n";
    os::end_process(1);
  });
}

void remove_old_tree(const fs::path& folder, const fs::path& data) {
  std::error_code ignored;
  for (auto& entry : fs::recursive_directory_iterator(data, ignored))
    fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
  fs::remove_all(data, ignored);
  for (const char* log : {"Delvoka.log", "Kopiraj.log", "ErrorLog.htm", "error.log"})
    fs::remove(folder / log, ignored);
}

int lay_out(const fs::path& folder, bool reset) {
  const fs::path data = folder / "DATA";
  const bool ours = fs::exists(folder / marker);
  if (fs::exists(data) && !ours) {
    std::cerr << os::display_name(text_of(data))
              << " exists and was not made by this program; it is left alone.\n";
    return 1;
  }
  if (fs::exists(data) && !reset && read_text(folder / marker) == made) {
    std::cout << "demo data tree kept in " << os::display_name(text_of(folder))
              << " with its logs and marks (--reset lays it anew)\n";
    return 0;
  }
  remove_old_tree(folder, data);
  fs::create_directories(data);
  write_text(folder / marker, laying_out);
  if (!write_client_table(data)) {
    std::cerr << "cannot write the demo client table\n";
    return 1;
  }
  write_client_folders(data);
  write_text(folder / marker, made);
  std::cout << "demo data tree ready in " << os::display_name(text_of(folder)) << "\n";
  return 0;
}

constexpr const char* usage = "usage: delvoka-demo-tree FOLDER [--reset]\n";

bool asks_for_help(const std::string& argument) {
  return argument == "--help" || argument == "-h" || argument == "/?";
}

// An option the program does not know is never taken for a folder's name, where a tree
// would be laid out ("./-x" names such a folder).
bool is_option(const std::string& argument) { return argument.starts_with('-'); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments = os::program_arguments(argc, argv);
  if (std::ranges::any_of(arguments, asks_for_help)) {
    std::cout << usage;
    return 0;
  }
  const bool reset = std::erase(arguments, std::string("--reset")) > 0;
  if (arguments.size() != 1 || is_option(arguments[0])) {
    std::cerr << usage;
    return 2;
  }
  rt::ERRORSYS();
  rt::choose_runtime_codepage();
  end_on_engine_failure();
  try {
    return lay_out(fs::absolute(path_of(arguments[0])), reset);
  } catch (const std::exception& failure) {
    std::cerr << "cannot lay out the demo data tree: " << os::display_name(failure.what()) << "\n";
    return 1;
  }
}
