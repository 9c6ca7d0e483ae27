// The file copy replaces the target all at once, keeps its owner and permissions,
// creates missing folders, and leaves the target alone while another program has it open.
#include <gtest/gtest.h>

#include "tests/runtime/os_fixtures.h"

namespace {

using os_testing::FileCopyTest;
using testing_support::ChildProcess;

TEST_F(FileCopyTest, Overwrites) {
  ASSERT_EQ(copy("data\\klijenti1.dbf", "data\\klijenti.dbf"), os::code::ok);
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), "new table");
}

TEST_F(FileCopyTest, CreatesMissingTargetFolders) {
  ASSERT_EQ(copy("DATA\\klijenti1.dbf", "backup\\deep\\k.bck"), os::code::ok);
  EXPECT_EQ(tree.read("backup/deep/k.bck"), "new table");
}

TEST_F(FileCopyTest, ReadsASourceThisProcessHoldsOpenShared) {
  auto held = os::platform().open_file(tree / "DATA/klijenti.dbf", os::Access::read_write, os::Share::shared,
                                       os::Disposition::open_existing);
  ASSERT_TRUE(held.ok());
  ASSERT_EQ(copy("DATA\\klijenti.dbf", "DATA\\klijenti.bck"), os::code::ok);
  EXPECT_EQ(tree.read("DATA/klijenti.bck"), "old");
}

TEST_F(FileCopyTest, FailsWithoutTouchingATargetAnotherProgramHasOpen) {
  ChildProcess plain({PLAIN_PROBE, "hold", tree / "DATA/klijenti.dbf"});
  ASSERT_EQ(plain.read_line(), "ready");
  EXPECT_EQ(copy("DATA\\klijenti1.dbf", "DATA\\klijenti.dbf"), os::code::sharing_violation);
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), "old");
}

TEST_F(FileCopyTest, AMissingSourceChangesNothing) {
  EXPECT_EQ(copy("DATA\\none.dbf", "DATA\\klijenti.dbf"), os::code::file_not_found);
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), "old");
}

}  // namespace
