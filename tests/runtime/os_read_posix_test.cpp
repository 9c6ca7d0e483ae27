// What only POSIX lets happen beneath an open that reads a file: another program that
// ignores share modes cuts the file short. The reads give short counts and the process
// lives on.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "tests/runtime/os_fixtures.h"

using os_testing::FileReadTest;
using os_testing::read_text;

// Cuts the file short the way a program that ignores share modes would.
CHILD_ROUTINE(cut_file) { return truncate(args.at(0).c_str(), std::stoll(args.at(1))) == 0 ? 0 : 2; }

// Reads through the layer, then meets a bus error that no read caused.
CHILD_ROUTINE(bus_error_after_read) {
  os::File file = os_testing::open_file(args.at(0));
  if (!file || read_text(*file, 0, 4).size() != 4) return 2;
  raise(SIGBUS);
  testing_support::tell_parent("survived");
  return 0;
}

namespace {

TEST_F(FileReadTest, AFileCutShortBeneathAnOpenGivesShortCountsAndTheProcessLives) {
  os::File file = filled(200000, 'x');
  ASSERT_TRUE(file);
  ASSERT_EQ(read_text(*file, 150000, 3), "xxx");

  run_child("cut_file", {"100"});
  EXPECT_EQ(read_text(*file, 150000, 3), "");
  EXPECT_EQ(read_text(*file, 0, 3), "xxx");
  EXPECT_EQ(read_text(*file, 95, 10), "xxxxx");
}

TEST_F(FileReadTest, ABusErrorThatNoReadCausedStillEndsTheProcess) {
  tree.write("t.dbf", "content");
  testing_support::ChildProcess child(testing_support::child_command("bus_error_after_read", {path}));
  EXPECT_EQ(child.read_line(), "");
  EXPECT_NE(child.wait(), 0);
}

}  // namespace
