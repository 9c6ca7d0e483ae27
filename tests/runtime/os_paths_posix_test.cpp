// Two entries whose names differ only in case: possible on POSIX file systems, never on
// the suite's own. An exact match wins; without one, neither is reached.
#include <gtest/gtest.h>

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
