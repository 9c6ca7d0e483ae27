// The window program itself, delvoka.exe, copied into a data tree and started there
// under Wine: its window lists the clients, a second copy is sent away with "Program
// Already Running", the console beside it is kept off, and closing the window ends it;
// asked for its version, it prints it and shows no window.
#include <windows.h>
// After <windows.h>, which it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/app/console_fixture.h"

namespace {

using app_testing::ConsoleTest;
using testing_support::ChildProcess;

// Waits up to 30 s for a window of another process that `find` returns.
HWND wait_for(const std::function<HWND()>& find) {
  for (int waited = 0; waited < 300; ++waited) {
    if (HWND found = find(); found != nullptr && IsWindowVisible(found)) return found;
    Sleep(100);
  }
  return nullptr;
}

bool holds_text(HWND box, const wchar_t* text) {
  return FindWindowExW(box, nullptr, L"Static", text) != nullptr;
}

TEST_F(ConsoleTest, TheWindowProgramListsTheClientsAndKeepsASecondCopyAndTheConsoleOff) {
  const std::string program = tree / "delvoka.exe";
  std::filesystem::copy_file(DELVOKA_WINDOW, program);
  ChildProcess window({program}, {}, tree.path());
  HWND main = wait_for([] { return FindWindowW(L"DelvokaWindow", L"Brisanje klijenata v1.1"); });
  ASSERT_NE(main, nullptr) << "the window never showed";
  HWND grid = FindWindowExW(main, nullptr, WC_LISTVIEWW, nullptr);
  for (int waited = 0; waited < 100 && SendMessageW(grid, LVM_GETITEMCOUNT, 0, 0) != 3; ++waited) Sleep(100);
  EXPECT_EQ(SendMessageW(grid, LVM_GETITEMCOUNT, 0, 0), 3);

  ChildProcess second({program}, {}, tree.path());
  HWND refusal = wait_for([] { return FindWindowW(L"#32770", L"Stop"); });
  ASSERT_NE(refusal, nullptr) << "the second copy showed no box";
  EXPECT_TRUE(holds_text(refusal, L"Program Already Running"));
  PostMessageW(refusal, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(second.wait(), 0);

  const std::string console_output = run({"--list"}, 1);
  EXPECT_NE(console_output.find("Program Already Running"), std::string::npos) << console_output;

  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(window.wait(), 0);
  EXPECT_EQ(read_client_table(),
            (std::vector<app_testing::ClientInTable>{{1, "Prvi"}, {2, "Đurđa Šimić"}, {3, "Treći"}}))
      << "brought to the nine-field layout, whose marks start cleared";
}

// A program of the graphical subsystem still writes to the output it was given.
TEST_F(ConsoleTest, TheWindowProgramPrintsItsVersionAndShowsNoWindow) {
  const std::string program = tree / "delvoka.exe";
  std::filesystem::copy_file(DELVOKA_WINDOW, program);
  ChildProcess window({program, "--version"}, {}, tree.path());
  std::string output = window.read_all();
  std::erase(output, '\r');
  EXPECT_EQ(output, std::string("delvoka ") + DELVOKA_PROJECT_VERSION + "\n");
  EXPECT_EQ(window.wait(), 0);
  EXPECT_FALSE(tree.exists("DATA/klijenti.bck")) << "the old table was not upgraded: nothing ran";
}

}  // namespace
