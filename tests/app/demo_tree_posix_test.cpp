// The demo tree program where the table engine cannot lay out the tree: a POSIX folder
// whose name holds "\", which the tool reads as a separator, as Windows does.
#include <gtest/gtest.h>

#include "tests/support/child.h"
#include "tests/support/temp_dir.h"

namespace {

int lay_out_in(const std::string& folder) {
  testing_support::ChildProcess program({DELVOKA_DEMO_TREE, folder});
  program.read_all();
  return program.wait();
}

// The failure is told by the exit status, and the half-made tree is never kept as whole
// by the next run.
TEST(DemoTreeFailureTest, ATreeThatCannotBeLaidOutEndsWithStatus1EveryTime) {
  testing_support::TempDir folder;
  const std::string unusable = folder / "a\\b";
  EXPECT_EQ(lay_out_in(unusable), 1);
  EXPECT_FALSE(folder.exists("a\\b/DATA/klijenti.dbf"));
  EXPECT_EQ(lay_out_in(unusable), 1) << "the half-made tree was kept";
}

}  // namespace
