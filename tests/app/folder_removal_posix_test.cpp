// What only a POSIX data tree can hold: a FIFO the listing leaves out, and two folders
// whose names differ only in case.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/folder_removal.h"
#include "tests/app/app_fixture.h"

namespace {

using app_testing::DataTreeTest;
using rt::Number;

class PosixTreeRemovalTest : public DataTreeTest {
 protected:
  void SetUp() override {
    DataTreeTest::SetUp();
    for (const char* module : delvoka::module_folders) tree.make_dirs(std::string("DATA/") + module);
  }
};

TEST_F(PosixTreeRemovalTest, AFolderHoldingAFifoTheListingLeavesOutFailsWithTwoLines) {
  tree.make_dirs("DATA/QUOLA/KL_005");
  ASSERT_EQ(mkfifo((tree / "DATA/QUOLA/KL_005/pipe").c_str(), 0666), 0);
  EXPECT_FALSE(delvoka::DELVOKA("QUOLA", Number::integer(5, 4)));
  const std::string folder = client_path("QUOLA", "KL_005");
  EXPECT_EQ(activity_lines(), (std::vector<std::string>{stamped("Ne mogu obrisati direktorij:" + folder),
                                                        stamped("Nisam uspio obrisati " + folder)}));
}

TEST_F(PosixTreeRemovalTest, TwinsThatDifferOnlyInCaseAreBothLeftAlone) {
  tree.write("DATA/WEMBA/KL_007/a.txt", "upper");
  tree.write("DATA/WEMBA/kl_007/b.txt", "lower");
  EXPECT_FALSE(delvoka::DELVOKA("WEMBA", Number::integer(7, 4)));
  EXPECT_EQ(tree.read("DATA/WEMBA/KL_007/a.txt"), "upper");
  EXPECT_EQ(tree.read("DATA/WEMBA/kl_007/b.txt"), "lower");
  const std::string folder = client_path("WEMBA", "KL_007");
  EXPECT_EQ(activity_lines(), (std::vector<std::string>{stamped("Ne mogu obrisati direktorij:" + folder),
                                                        stamped("Nisam uspio obrisati " + folder)}));
}

}  // namespace
