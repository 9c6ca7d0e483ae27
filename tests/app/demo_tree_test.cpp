// The demo tree program as the run command uses it: a tree laid out before is kept with
// the logs and marks of the runs on it, unless a new one is asked for.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/child.h"
#include "tests/support/temp_dir.h"

namespace {

struct DemoRun {
  const char* name;
  std::vector<std::string> arguments;
  bool kept;
};

void PrintTo(const DemoRun& run, std::ostream* out) { *out << run.name; }

class DemoTreeTest : public ::testing::TestWithParam<DemoRun> {
 protected:
  testing_support::TempDir folder;

  int lay_out(const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> command{DELVOKA_DEMO_TREE, folder.path()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    testing_support::ChildProcess program(command);
    program.read_all();
    return program.wait();
  }
};

TEST_P(DemoTreeTest, ASecondRunKeepsTheTreeUnlessAskedToReset) {
  ASSERT_EQ(lay_out(), 0);
  const std::size_t new_table = folder.read("DATA/klijenti.dbf").size();
  ASSERT_GT(new_table, 0u);
  // What the runs on the tree leave: their logs, the upgraded and marked table, a
  // purged client.
  folder.write("Delvoka.log", "a run's trail\r\n");
  folder.write("DATA/klijenti.dbf", "upgraded and marked");
  folder.write("DATA/klijenti.bck", "the backup of the upgrade");
  ASSERT_TRUE(folder.exists("DATA/FIZO/KL_001"));
  std::filesystem::remove_all(folder / "DATA/FIZO/KL_001");

  EXPECT_EQ(lay_out(GetParam().arguments), 0);
  if (GetParam().kept) {
    EXPECT_EQ(folder.read("Delvoka.log"), "a run's trail\r\n");
    EXPECT_EQ(folder.read("DATA/klijenti.dbf"), "upgraded and marked");
    EXPECT_TRUE(folder.exists("DATA/klijenti.bck"));
    EXPECT_FALSE(folder.exists("DATA/FIZO/KL_001"));
  } else {
    EXPECT_FALSE(folder.exists("Delvoka.log"));
    EXPECT_EQ(folder.read("DATA/klijenti.dbf").size(), new_table);
    EXPECT_FALSE(folder.exists("DATA/klijenti.bck"));
    EXPECT_TRUE(folder.exists("DATA/FIZO/KL_001"));
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, DemoTreeTest,
                         ::testing::Values(DemoRun{"Again", {}, true},
                                           DemoRun{"WithReset", {"--reset"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

int lay_out_in(const std::string& folder, const std::vector<std::string>& arguments = {}) {
  std::vector<std::string> command{DELVOKA_DEMO_TREE, folder};
  command.insert(command.end(), arguments.begin(), arguments.end());
  testing_support::ChildProcess program(command);
  program.read_all();
  return program.wait();
}

// The folder is the one given, letters and all: Windows hands a program its arguments in
// the ANSI code page too, where "č" becomes "c".
TEST(DemoTreeFolderTest, TheTreeLiesInTheFolderOfTheGivenName) {
  testing_support::TempDir folder;
  ASSERT_EQ(lay_out_in(folder / "Računovodstvo žiro"), 0);
  EXPECT_TRUE(folder.exists("Računovodstvo žiro/DATA/klijenti.dbf"));
  EXPECT_TRUE(folder.exists("Računovodstvo žiro/DATA/FIZO/KL_001/glavna.knj"));
  EXPECT_FALSE(folder.exists("Racunovodstvo ziro"));
}

// A tree whose laying out did not end (the program was stopped, or failed) is laid out
// anew by the next run, not kept as if it were whole.
TEST(DemoTreeFolderTest, ATreeLeftHalfMadeIsLaidOutAnew) {
  testing_support::TempDir folder;
  folder.write(".delvoka-demo", "delvoka-demo-tree is laying out this tree\n");
  folder.make_dirs("DATA");
  EXPECT_EQ(lay_out_in(folder.path()), 0);
  EXPECT_GT(folder.read("DATA/klijenti.dbf").size(), 0u);
  EXPECT_EQ(folder.read(".delvoka-demo"), "made by delvoka-demo-tree\n");
}

TEST(DemoTreeRefusalTest, ATreeItDidNotMakeIsLeftAloneEvenOnReset) {
  testing_support::TempDir folder;
  folder.write("DATA/klijenti.dbf", "a real client table");
  testing_support::ChildProcess program({DELVOKA_DEMO_TREE, folder.path(), "--reset"});
  program.read_all();
  EXPECT_EQ(program.wait(), 1);
  EXPECT_EQ(folder.read("DATA/klijenti.dbf"), "a real client table");
}

// A word the program does not take as an option is never a folder to lay a tree in.
struct Arguments {
  const char* name;
  std::vector<std::string> arguments;
  int status;
};

void PrintTo(const Arguments& arguments, std::ostream* out) { *out << arguments.name; }

class DemoTreeArgumentsTest : public ::testing::TestWithParam<Arguments> {};

TEST_P(DemoTreeArgumentsTest, AnOptionIsNeverTakenForTheFolder) {
  testing_support::TempDir folder;
  std::vector<std::string> command{DELVOKA_DEMO_TREE};
  command.insert(command.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  testing_support::ChildProcess program(command, {}, folder.path());
  const std::string output = program.read_all();
  EXPECT_EQ(program.wait(), GetParam().status);
  if (GetParam().status == 0) {
    EXPECT_NE(output.find("usage: delvoka-demo-tree FOLDER"), std::string::npos);
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

INSTANTIATE_TEST_SUITE_P(Words, DemoTreeArgumentsTest,
                         ::testing::Values(Arguments{"Help", {"--help"}, 0},
                                           Arguments{"ShortHelp", {"-h"}, 0},
                                           Arguments{"WindowsHelp", {"/?"}, 0},
                                           Arguments{"HelpAfterTheFolder", {"tree", "--help"}, 0},
                                           Arguments{"UnknownOption", {"--verbose"}, 2},
                                           Arguments{"OptionBesideFolder", {"tree", "-x"}, 2},
                                           Arguments{"NoFolder", {}, 2},
                                           Arguments{"ResetAlone", {"--reset"}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
