// The copy keeps the target's permission bits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/runtime/os_fixtures.h"

namespace {

using os_testing::FileCopyTest;

// The mask 07777 keeps only the permission and special bits, so the check is that the copy left
// 0640 as set before it.
TEST_F(FileCopyTest, OverwritesAndKeepsThePermissions) {
  chmod((tree / "DATA/klijenti.dbf").c_str(), 0640);
  ASSERT_EQ(copy("data\\klijenti1.dbf", "data\\klijenti.dbf"), os::code::ok);
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), "new table");
  struct stat info {};
  ASSERT_EQ(stat((tree / "DATA/klijenti.dbf").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

}  // namespace
