// The file copy replaces the target all at once, keeps its owner and permissions,
// creates missing folders, and leaves the target alone while another program has it open.
#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/os/file_copy.h"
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

struct UnchangedCase {
  const char* name;
  const char* target;  // nullptr: no target
  os::WinCode result;
};

// The copy over a table that another program may have changed since its backup was taken.
TEST_F(FileCopyTest, CopiesOverOnlyATargetThatStillHoldsItsEarlierCopy) {
  const UnchangedCase cases[] = {{"Unchanged", "old", os::code::ok},
                                 {"AByteChanged", "olD", os::code::file_invalid},
                                 {"Appended", "old+", os::code::file_invalid},
                                 {"CutShort", "ol", os::code::file_invalid},
                                 {"Missing", nullptr, os::code::file_invalid}};
  for (const UnchangedCase& c : cases) {
    SCOPED_TRACE(c.name);
    tree.write("DATA/klijenti.bck", "old");
    std::filesystem::remove(tree / "DATA/klijenti.dbf");
    if (c.target != nullptr) tree.write("DATA/klijenti.dbf", c.target);
    EXPECT_EQ(os::platform().copy_file_if_unchanged(tree / "DATA/klijenti1.dbf", tree / "DATA/klijenti.dbf",
                                                    tree / "DATA/klijenti.bck"),
              c.result);
    if (c.result == os::code::ok) {
      EXPECT_EQ(tree.read("DATA/klijenti.dbf"), "new table");
    } else if (c.target != nullptr) {
      EXPECT_EQ(tree.read("DATA/klijenti.dbf"), c.target);
    } else {
      EXPECT_FALSE(tree.exists("DATA/klijenti.dbf"));
    }
  }
}

// The replacement, each platform's own, gets the target still held: no other open reaches
// it between the check and the new file, and nothing is written before the check.
TEST_F(FileCopyTest, TheReplacementGetsTheTargetStillHeldAndOnlyAfterTheCheck) {
  const std::string target = tree / "DATA/klijenti.dbf";
  std::vector<std::string> seen;
  const os::Replace observe = [&](os::FileHandle&, const std::string&, os::File held) {
    auto other =
        os::platform().open_file(target, os::Access::read, os::Share::shared, os::Disposition::open_existing);
    seen.push_back(held == nullptr ? "none" : other.ok() ? "reachable" : std::to_string(other.code()));
    return os::code::ok;
  };
  const std::string source = tree / "DATA/klijenti1.dbf", earlier = tree / "DATA/klijenti.bck";
  EXPECT_EQ(os::copy_over(os::native_platform(), source, target, nullptr, observe), os::code::ok);
  tree.write("DATA/klijenti.bck", "other");
  EXPECT_EQ(os::copy_over(os::native_platform(), source, target, &earlier, observe), os::code::file_invalid);
  EXPECT_EQ(os::copy_over(os::native_platform(), source, tree / "DATA/new.dbf", nullptr, observe),
            os::code::ok);
  EXPECT_EQ(seen, (std::vector<std::string>{"32", "none"}));
}

}  // namespace
