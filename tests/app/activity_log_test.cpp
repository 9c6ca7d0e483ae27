/*
 * Tests the activity log, which LOGFILE and log_activity append to one line per call, stamped with
 * the fixture's fixed clock in its dd.mm.yy date format and ended by TAB CR LF. The cases check
 * that the first call creates the log, that later lines follow in call order with their bytes
 * kept, and that control bytes are shown in caret notation, so a text with a line break still
 * makes one line. They also check that a log which cannot be opened, or a link planted as the log,
 * receives nothing. The fixture's activity_lines() splits the log on its endings, and stamped()
 * builds the expected line.
 */
#include "app/activity_log.h"

#include <gtest/gtest.h>

#include "app/delvoka.h"
#include "runtime/files/fileio.h"
#include "runtime/text/codepage.h"
#include "tests/app/app_fixture.h"
#include "tests/support/host.h"

namespace {

using app_testing::DataTreeTest;

class ActivityLogTest : public DataTreeTest {};

TEST_F(ActivityLogTest, TheFirstLineCreatesTheLogAndIsItsOnlyContent) {
  delvoka::LOGFILE("Delvoka.log", {"Start"});
  // The whole file is this one line, so the log did not exist before the call.
  EXPECT_EQ(tree.read("Delvoka.log"), "05.03.15 14:07:09 : Start\t\r\n");
  // 20 bytes of stamp "05.03.15 14:07:09 : ", 5 of "Start" and 3 of TAB CR LF make 28.
  EXPECT_EQ(tree.read("Delvoka.log").size(), 28u);
}

TEST_F(ActivityLogTest, LinesAppendInCallOrderWithTheirBytesUnchanged) {
  // Converted to Windows-1250 first, so the expected line holds single bytes that the log must
  // neither re-encode nor escape.
  const std::string name = rt::utf8_to_cp1250("Klijent:7 Čačić d.o.o. je pobrisan ");
  delvoka::LOGFILE("Delvoka.log", {"Stanica:"});
  delvoka::LOGFILE("Delvoka.log", {name});
  EXPECT_EQ(tree.read("Delvoka.log"),
            "05.03.15 14:07:09 : Stanica:\t\r\n05.03.15 14:07:09 : " + name + "\t\r\n");
}

TEST_F(ActivityLogTest, LineBreaksInsideATextCannotForgeALine) {
  // Without escaping, the CR LF would end the line here and the rest would read as a second
  // stamped entry.
  delvoka::log_activity("Klijent:5 Evil\r\n05.03.15 14:07:09 : Klijent:6 Forged je pobrisan");
  // One element only: the forged stamp stays inside the first line's text.
  EXPECT_EQ(activity_lines(), (std::vector<std::string>{stamped(
                                  "Klijent:5 Evil^M^J05.03.15 14:07:09 : Klijent:6 Forged je pobrisan")}));
}

// A name from the shared table or a file name in a client folder may hold any control
// byte; the log shows each as the console does, so a log shown on a terminal cannot
// steer it. Windows-1250 letters stay as they are.
struct ControlByte {
  const char* name;
  std::string text;
  std::string logged;
};

class ActivityLogControlTest : public DataTreeTest, public ::testing::WithParamInterface<ControlByte> {};

// The call still reports success when it rewrites bytes.
TEST_P(ActivityLogControlTest, EveryControlByteIsWrittenInCaretNotation) {
  EXPECT_TRUE(delvoka::log_activity("Klijent:5 " + GetParam().text + " je pobrisan"));
  EXPECT_EQ(activity_lines(),
            std::vector<std::string>{stamped("Klijent:5 " + GetParam().logged + " je pobrisan")});
}

// Each case's test name comes from its name field through the last lambda; the NUL case gives its
// length, 4, because the literal would otherwise end at the NUL.
INSTANTIATE_TEST_SUITE_P(Bytes, ActivityLogControlTest,
                         ::testing::Values(ControlByte{"Escape", "Ana\x1B[2J\x1B[31m", "Ana^[[2J^[[31m"},
                                           ControlByte{"BellAndTab", "Zvono\x07\tKraj", "Zvono^G^IKraj"},
                                           ControlByte{"NulAndDelete", std::string("a\0b\x7F", 4), "a^@b^?"},
                                           ControlByte{"LineEnds", "Evil\r\nKlijent:6", "Evil^M^JKlijent:6"},
                                           ControlByte{"Windows1250Letters", "\x8A\x9A\xE8", "\x8A\x9A\xE8"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActivityLogTest, ALogThatCannotBeOpenedLosesTheLineQuietly) {
  // A folder stands where the log goes, so opening it as a file fails.
  tree.make_dirs("Delvoka.log");
  delvoka::LOGFILE("Delvoka.log", {"Start"});
  EXPECT_EQ(rt::DIRECTORY(tree / "Delvoka.log/*.*").size(), 0u) << "nothing was created inside the folder";
  tree.write("Kopiraj.log", "old\r\n");
  // An existing read-only log must keep its old content, with no line appended.
  testing_support::make_read_only(tree / "Kopiraj.log");
  delvoka::LOGFILE("Kopiraj.log", {"Start"});
  EXPECT_EQ(tree.read("Kopiraj.log"), "old\r\n");
}

TEST_F(ActivityLogTest, ALinkPlantedAsTheLogReceivesNothing) {
  tree.write("elsewhere/.bashrc", "# settings\n");
  // Skipped where the host cannot make links to files.
  if (!testing_support::make_link(tree / "Delvoka.log", tree / "elsewhere/.bashrc"))
    GTEST_SKIP() << testing_support::no_file_links;
  delvoka::log_activity("Klijent:1 $(rm -rf ~) je pobrisan");
  EXPECT_EQ(tree.read("elsewhere/.bashrc"), "# settings\n");
}

}  // namespace
