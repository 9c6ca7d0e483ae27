// Byte-range locks lie where other programs look for them, exclude other opens in this
// process and in others, and work beyond the end of the file.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/runtime/os_fixtures.h"

// Takes one lock through the layer in a second process and holds it until told.
CHILD_ROUTINE(hold_lock) {
  auto opened = os::platform().open_file(args.at(0), os::Access::read_write, os::Share::shared,
                                         os::Disposition::open_existing);
  if (!opened.ok()) return 3;
  os::WinCode code = opened.value()->lock(std::stoull(args.at(1)), 1, os::LockWait::no);
  testing_support::tell_parent(code == os::code::ok ? "locked" : "refused");
  testing_support::hear_parent();
  return 0;
}

namespace {

using namespace os_testing;
using testing_support::ChildProcess;

TEST_F(ByteLockTest, APlainProgramsClassicLockRefusesOurs) {
  ChildProcess plain({PLAIN_PROBE, "lock", file, std::to_string(record_7), "1"});
  ASSERT_EQ(plain.read_line(), "locked");
  os::File ours = open_file(file);
  EXPECT_EQ(ours->lock(record_7, 1, os::LockWait::no), os::code::lock_violation);
  EXPECT_EQ(ours->lock(record_7 + 1, 1, os::LockWait::no), os::code::ok);
}

TEST_F(ByteLockTest, APlainProbeSeesOurLockAtItsByte) {
  os::File ours = open_file(file);
  ASSERT_EQ(ours->lock(record_7, 1, os::LockWait::no), os::code::ok);
  EXPECT_EQ(probe(record_7), "held");
  EXPECT_EQ(probe(record_7 + 1), "free");
  ASSERT_EQ(ours->unlock(record_7, 1), os::code::ok);
  EXPECT_EQ(probe(record_7), "free");
}

TEST_F(ByteLockTest, TwoOpensInOneProcessExcludeEachOther) {
  os::File first = open_file(file);
  os::File second = open_file(file);
  ASSERT_EQ(first->lock(record_7, 1, os::LockWait::no), os::code::ok);
  EXPECT_EQ(second->lock(record_7, 1, os::LockWait::no), os::code::lock_violation);
  // Closing another open of the file must not drop the first open's lock.
  os::File third = open_file(file);
  third.reset();
  EXPECT_EQ(second->lock(record_7, 1, os::LockWait::no), os::code::lock_violation);
}

TEST_F(ByteLockTest, TheWaitingFormWaitsForTheRelease) {
  ChildProcess holder(testing_support::child_command("hold_lock", {file, std::to_string(record_7)}));
  ASSERT_EQ(holder.read_line(), "locked");
  os::File ours = open_file(file);
  EXPECT_EQ(ours->lock(record_7, 1, os::LockWait::no), os::code::lock_violation);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    holder.send_line("release");
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(ours->lock(record_7, 1, os::LockWait::yes), os::code::ok);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(150));
  release.join();
}

}  // namespace
