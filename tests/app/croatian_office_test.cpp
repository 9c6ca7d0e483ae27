// The Windows programs as a Croatian office runs them: no LANG or LC_* in the
// environment, the user's language Croatian (hr-HR), the suite's folder named in
// Croatian on drive S:, client folders holding files and folders with Croatian names.
// croatian_office.sh makes such a Windows under Wine and runs this test in it.
#include <windows.h>
// After <windows.h>, which it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/folder_removal.h"
#include "runtime/os/os.h"
#include "runtime/text/codepage.h"
#include "tests/support/child.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;

const std::string office = "S:\\Računovodstvo";

fs::path as_path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
bool exists(const std::string& path) { return fs::exists(as_path(path)); }

class CroatianOfficeTest : public ::testing::Test {
 protected:
  // The demo tree laid out in the office (once: it takes seconds under Wine), with the
  // console beside it.
  static void SetUpTestSuite() {
    ChildProcess demo({DELVOKA_DEMO_TREE, office});
    demo_said = demo.read_all();
    demo_status = demo.wait();
    std::error_code copied;
    fs::copy_file(DELVOKA_CONSOLE, as_path(office + "\\delvoka-console.exe"),
                  fs::copy_options::overwrite_existing, copied);
    if (copied) demo_said += "\nno console in the office: " + copied.message();
  }
  void SetUp() override {
    for (const char* variable : {"LANG", "LC_ALL", "LC_MESSAGES", "LC_CTYPE"})
      ASSERT_FALSE(os::platform().get_env(variable)) << variable << " is set: run through croatian_office.sh";
    ASSERT_EQ(os::platform().user_language(), "hr-HR")
        << "not a Croatian Windows: run through croatian_office.sh";
    ASSERT_EQ(demo_status, 0) << demo_said;
    ASSERT_TRUE(exists(office + "\\delvoka-console.exe")) << demo_said;
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(as_path(office), ignored);
  }

  // The console started in the office, as its shortcut would start it.
  std::string run_console(std::vector<std::string> arguments, int expected_status = 0) {
    arguments.insert(arguments.begin(), office + "\\delvoka-console.exe");
    ChildProcess console(arguments, {}, office);
    const std::string output = console.read_all();
    EXPECT_EQ(console.wait(), expected_status) << output;
    return output;
  }

  static inline std::string demo_said;
  static inline int demo_status = -1;
};

TEST_F(CroatianOfficeTest, CroatianIsTheLanguageAndWindows1250TheCodePage) {
  EXPECT_EQ(rt::user_language_code(), "hr-HR");
  rt::set_runtime_codepage(rt::CodePage::cp437);
  rt::choose_runtime_codepage();
  EXPECT_EQ(rt::runtime_codepage(), rt::CodePage::cp1250);
  EXPECT_EQ(os::display_name(office), "S:\\Ra\xE8unovodstvo");
}

TEST_F(CroatianOfficeTest, TheDemoTreeLiesInTheFolderOfTheCroatianName) {
  EXPECT_TRUE(exists(office + "\\DATA\\klijenti.dbf"));
  EXPECT_TRUE(exists(office + "\\DATA\\TUMBRELA\\KL_001\\glavna.knj"));
  EXPECT_FALSE(exists("S:\\Racunovodstvo")) << "the letter č was lost on the way";
}

TEST_F(CroatianOfficeTest, TheListSentToAFileIsInWindows1250) {
  ChildProcess shell({"cmd", "/c", "delvoka-console.exe --list > popis.txt"}, {}, office);
  shell.read_all();
  EXPECT_EQ(shell.wait(), 0);
  const std::string list = testing_support::read_file(office + "\\popis.txt");
  EXPECT_NE(list.find(rt::utf8_to_cp1250("Ćevapi Žnidaršić d.o.o.")), std::string::npos) << list;
  EXPECT_NE(list.find(rt::utf8_to_cp1250("Đurđević i sinovi")), std::string::npos) << list;
  EXPECT_EQ(list.find('?'), std::string::npos) << list;
}

// Waits up to 30 s for a visible window of another process that `find` returns.
HWND wait_for(const std::function<HWND()>& find) {
  for (int waited = 0; waited < 300; ++waited) {
    if (HWND found = find(); found != nullptr && IsWindowVisible(found)) return found;
    Sleep(100);
  }
  return nullptr;
}

TEST_F(CroatianOfficeTest, TheWindowProgramStartsInTheOfficeAndListsTheClients) {
  const std::string program = office + "\\delvoka.exe";
  fs::copy_file(DELVOKA_WINDOW, as_path(program), fs::copy_options::overwrite_existing);
  ChildProcess window({program}, {}, office);
  HWND main = wait_for([] { return FindWindowW(L"DelvokaWindow", L"Brisanje klijenata v1.1"); });
  if (main == nullptr) window.kill_now();
  ASSERT_NE(main, nullptr) << "the window never showed";
  HWND grid = FindWindowExW(main, nullptr, WC_LISTVIEWW, nullptr);
  for (int waited = 0; waited < 100 && SendMessageW(grid, LVM_GETITEMCOUNT, 0, 0) != 25; ++waited) Sleep(100);
  EXPECT_EQ(SendMessageW(grid, LVM_GETITEMCOUNT, 0, 0), 25);
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(window.wait(), 0);
}

// Client 5 (row 5) has a file and a folder of Croatian names in every module.
TEST_F(CroatianOfficeTest, APurgeRemovesFoldersAndFilesOfCroatianNames) {
  for (const char* module : delvoka::module_folders) {
    const std::string client = office + "\\DATA\\" + module + "\\KL_005";
    fs::create_directories(as_path(client + "\\Izvodi žiro"));
    testing_support::write_file(client + "\\račun_2024.txt", "račun");
    testing_support::write_file(client + "\\Izvodi žiro\\izvod_01.txt", "izvod");
  }
  // The read-only file of the demo tree would keep client 7; client 5 has none.
  run_console({"--toggle", "5", "--purge", "--yes"});
  for (const char* module : delvoka::module_folders)
    EXPECT_FALSE(exists(office + "\\DATA\\" + module + "\\KL_005")) << module;
  const std::string log = testing_support::read_file(office + "\\Delvoka.log");
  const std::size_t line = log.find("Klijent:5 ");
  ASSERT_NE(line, std::string::npos) << log;
  const std::string purged = log.substr(line, log.find('\r', line) - line);
  EXPECT_NE(purged.find(rt::utf8_to_cp1250("Kožarija Bošnjak")), std::string::npos) << purged;
  EXPECT_NE(purged.find(" je pobrisan"), std::string::npos) << purged;
}

}  // namespace
