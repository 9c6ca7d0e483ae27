// The Linux console and the Windows console, run under Wine, on one data tree: the same
// run leaves the same table bytes and the same folders on both, and a record lock taken
// on either side holds the other off, since Wine takes POSIX locks for a Windows
// program's byte-range locks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "runtime/text/codepage.h"
#include "tests/app/tool_fixture.h"
#include "tests/support/child.h"
#include "tests/support/host.h"

namespace {

namespace fs = std::filesystem;
using app_testing::ClientInTable;
using testing_support::ChildProcess;
using Environment = std::vector<std::pair<std::string, std::string>>;

const Environment common = {{"LC_ALL", "sl_SI"}, {"COMPUTERNAME", "RACUNOVODSTVO-3"}, {"USERNAME", "ana"}};

Environment with_wine(Environment environment) {
  environment.insert(
      environment.end(),
      {{"WINEPREFIX", WINE_PREFIX}, {"WINEDEBUG", "-all"}, {"WINEDLLOVERRIDES", "mscoree,mshtml="}});
  return environment;
}

// The Windows side of a path here: Wine shows the root of the file system as drive Z:.
std::string on_drive_z(const std::string& path) { return "Z:" + path; }

struct Outcome {
  int status;
  std::string output;  // UTF-8, LF line ends
};

class TwoPlatformsTest : public app_testing::ToolTest {
 protected:
  std::string program_name() const override { return "two-platforms-test-runner"; }

  // One wineserver for the suite, started with its output elsewhere: the services Wine
  // starts with its first program would otherwise hold the first child's pipe open.
  static void SetUpTestSuite() {
    ASSERT_EQ(std::system(("env WINEPREFIX=" + std::string(WINE_PREFIX) + " WINEDEBUG=-all " +
                           "WINEDLLOVERRIDES=mscoree,mshtml= sh " + WINE_SERVER + " start")
                              .c_str()),
              0);
  }
  static void TearDownTestSuite() {
    std::system(("env WINEPREFIX=" + std::string(WINE_PREFIX) + " sh " + WINE_SERVER + " stop").c_str());
  }

  static Outcome finish(ChildProcess& program) {
    Outcome outcome;
    outcome.output = program.read_all();
    outcome.status = program.wait();
    return outcome;
  }
  static Outcome linux_console(const std::string& folder, std::vector<std::string> arguments) {
    fs::copy_file(LINUX_CONSOLE, folder + "/delvoka-console", fs::copy_options::skip_existing);
    arguments.insert(arguments.begin(), folder + "/delvoka-console");
    ChildProcess program(arguments, common, folder);
    return finish(program);
  }
  // The Windows console writes to the pipe in the runtime's code page, Windows-1250.
  static Outcome windows_console(const std::string& folder, std::vector<std::string> arguments) {
    fs::copy_file(WINDOWS_CONSOLE, folder + "/delvoka-console.exe", fs::copy_options::skip_existing);
    arguments.insert(arguments.begin(), {WINE, folder + "/delvoka-console.exe"});
    ChildProcess program(arguments, with_wine(common), folder);
    Outcome outcome = finish(program);
    outcome.output = rt::cp1250_to_utf8(outcome.output);
    return outcome;
  }

  // The output with the tree's own spelling (the question names the entry that keeps a
  // client) put as "<tree>", so that two trees in two places can be compared.
  static std::string with_tree_named(std::string output, const std::string& spelling) {
    for (std::size_t at = output.find(spelling); at != std::string::npos; at = output.find(spelling, at))
      output.replace(at, spelling.size(), "<tree>");
    return output;
  }
  static std::string as_wine_sees(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return "Z:" + path;
  }

  // Every entry below DATA, folders marked with a trailing "/".
  static std::set<std::string> entries_below(const std::string& folder) {
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder + "/DATA")) {
      const std::string relative = fs::relative(entry.path(), folder).generic_string();
      entries.insert(entry.is_directory() ? relative + "/" : relative);
    }
    return entries;
  }
};

TEST_F(TwoPlatformsTest, TheSameRunLeavesTheSameTableAndTheSameFolders) {
  const std::string on_linux = tree / "linux", on_windows = tree / "windows";
  ChildProcess demo({DEMO_TREE, on_linux});
  ASSERT_EQ(demo.wait(), 0);
  fs::copy(on_linux, on_windows, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  for (const std::vector<std::string>& run :
       {std::vector<std::string>{"--list"},
        {"--toggle", "1", "--toggle", "2", "--toggle", "6", "--toggle", "25"},
        {"--purge", "--yes", "--list"}}) {
    SCOPED_TRACE(run.front());
    const Outcome linux_side = linux_console(on_linux, run), windows_side = windows_console(on_windows, run);
    EXPECT_EQ(linux_side.status, windows_side.status) << linux_side.output << windows_side.output;
    EXPECT_EQ(with_tree_named(linux_side.output, on_linux),
              with_tree_named(windows_side.output, as_wine_sees(on_windows)));
  }
  EXPECT_EQ(testing_support::read_file(on_linux + "/DATA/klijenti.dbf"),
            testing_support::read_file(on_windows + "/DATA/klijenti.dbf"));
  EXPECT_EQ(testing_support::read_file(on_linux + "/DATA/klijenti.bck"),
            testing_support::read_file(on_windows + "/DATA/klijenti.bck"));
  const std::set<std::string> left = entries_below(on_linux);
  EXPECT_EQ(left, entries_below(on_windows));
  EXPECT_FALSE(left.count("DATA/FIZO/KL_001/")) << "client 1 was purged";
  EXPECT_TRUE(left.count("DATA/MORV/KL_007/zakljucano.txt")) << "client 7's read-only file stops its purge";
}

class CrossLockTest : public TwoPlatformsTest {
 protected:
  void SetUp() override {
    TwoPlatformsTest::SetUp();
    make_module_folders();
    write_client_table({{1, "Prvi", true}, {2, "Drugi"}});
    tree.write("DATA/NORELT/KL_001/spis.txt", "s");
  }
  void expect_held_off(const Outcome& outcome) {
    EXPECT_EQ(outcome.status, 2) << outcome.output;
    EXPECT_NE(outcome.output.find("Čekam da drugi program otpusti klijenta Prvi."), std::string::npos)
        << outcome.output;
    EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi", true}, {2, "Drugi"}}));
  }
};

TEST_F(CrossLockTest, ARecordLockOfTheWindowsEngineHoldsTheLinuxConsoleOff) {
  ChildProcess holder(
      {WINE, WINDOWS_TOOL_TEST, "--child=lock_client_record", on_drive_z(tree / "DATA/klijenti.dbf"), "1"},
      with_wine({}));
  ASSERT_EQ(holder.read_line(), "locked");
  expect_held_off(linux_console(tree.path(), {"--purge", "--yes", "--wait", "1"}));
  holder.send_line("release");
  EXPECT_EQ(holder.wait(), 0);
}

TEST_F(CrossLockTest, ARecordLockOfTheLinuxEngineHoldsTheWindowsConsoleOff) {
  ChildProcess holder = hold_record_lock(1);
  ASSERT_EQ(holder.read_line(), "locked");
  expect_held_off(windows_console(tree.path(), {"--purge", "--yes", "--wait", "1"}));
  holder.send_line("release");
  EXPECT_EQ(holder.wait(), 0);
}

}  // namespace
