// Two entries whose names differ only in case: possible on POSIX file systems, never on
// the suite's own. An exact match wins; without one, neither is reached. And a file
// renamed over an open one, which Windows refuses while the open lasts.
#include <gtest/gtest.h>

#include <cstdio>

#include "runtime/os/os.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

class CaseTwinTest : public ::testing::Test {
 protected:
  os::Platform& system = os::platform();
  TempDir tree;
};

TEST_F(CaseTwinTest, AnExactMatchWinsOverATwin) {
  tree.write("data/a.txt", "lower");
  tree.write("DATA/a.txt", "upper");
  EXPECT_EQ(system.resolve(tree.path() + "\\DATA\\a.txt").value(), tree / "DATA/a.txt");
}

TEST_F(CaseTwinTest, TwinsWithoutAnExactMatchAreAmbiguousAndNeverGone) {
  tree.write("data/a.txt", "lower");
  tree.write("DATA/a.txt", "upper");
  const std::string spelled = tree.path() + "\\Data\\a.txt";
  auto resolved = system.resolve(spelled);
  EXPECT_FALSE(resolved.ok());
  for (os::WinCode code : {system.delete_file(spelled), system.remove_dir(tree.path() + "\\Data")}) {
    EXPECT_NE(code, os::code::ok);
    EXPECT_NE(code, os::code::file_not_found);
    EXPECT_NE(code, os::code::path_not_found);
  }
  EXPECT_TRUE(tree.exists("data/a.txt"));
  EXPECT_TRUE(tree.exists("DATA/a.txt"));
}

}  // namespace

namespace {

// A file put in the place of an open one (a restored copy renamed over it) is another
// file: the open keeps the identity of the file it reached, and the path leads elsewhere.
TEST(OpenFileIdPosixTest, AFileRenamedOverAnOpenOneIsAnotherFile) {
  TempDir tree;
  tree.write("DATA/klijenti.dbf", "live");
  tree.write("DATA/restored.dbf", "restored");
  auto opened = os::platform().open_file(tree / "DATA/klijenti.dbf", os::Access::read_write,
                                         os::Share::shared, os::Disposition::open_existing);
  ASSERT_TRUE(opened.ok()) << opened.code();
  const auto before = opened.value()->id();
  ASSERT_TRUE(before.ok());
  ASSERT_EQ(std::rename((tree / "DATA/restored.dbf").c_str(), (tree / "DATA/klijenti.dbf").c_str()), 0);
  const auto after = opened.value()->id();
  const auto by_path = os::platform().file_id(tree / "DATA/klijenti.dbf");
  ASSERT_TRUE(after.ok() && by_path.ok());
  EXPECT_EQ(after.value(), before.value());
  EXPECT_FALSE(by_path.value() == before.value());
}

}  // namespace
