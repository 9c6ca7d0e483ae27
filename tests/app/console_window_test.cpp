// The console front end and the window program beside it exclude each other.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/app/console_fixture.h"

namespace {

using app_testing::ConsoleTest;
using testing_support::ChildProcess;

TEST_F(ConsoleTest, TheWindowProgramAndTheConsoleExcludeEachOther) {
  std::filesystem::copy_file(DELVOKA_WINDOW, tree / "delvoka");
  ChildProcess window({tree / "delvoka"}, {{"QT_QPA_PLATFORM", "offscreen"}}, tree.path());
  // The table still has the old layout, so the window program backs it up as the first
  // step of its upgrade, which comes after it took the guard. A console started before
  // that would take the guard first and rightly send the window program away instead.
  for (int waited = 0; waited < 300 && !tree.exists("DATA/klijenti.bck"); ++waited) usleep(100000);
  ASSERT_TRUE(tree.exists("DATA/klijenti.bck")) << "the window program never started its upgrade";
  const std::string second = run({"--list"}, 1);
  EXPECT_NE(second.find("Program Already Running"), std::string::npos) << second;
  EXPECT_EQ(second.find("klijenata:"), std::string::npos) << second;
  window.kill_now();
}

// Answered before the window layer starts: with a display that cannot be reached, the
// program would otherwise end in Qt's start-up.
TEST_F(ConsoleTest, TheWindowProgramPrintsItsVersionWithoutADisplay) {
  ChildProcess window({DELVOKA_WINDOW, "--version"}, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":none"}},
                      tree.path());
  EXPECT_EQ(window.read_all(), std::string("delvoka ") + DELVOKA_PROJECT_VERSION + "\n");
  EXPECT_EQ(window.wait(), 0);
  EXPECT_FALSE(tree.exists("DATA/klijenti.bck")) << "the old table was not upgraded: nothing ran";
}

}  // namespace
