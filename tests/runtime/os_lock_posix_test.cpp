// What only POSIX locks do. (On Windows every lock is exclusive, as LockFileEx is asked for.)
#include <gtest/gtest.h>

#include "tests/runtime/os_fixtures.h"

namespace {

using namespace os_testing;

// A read-only open cannot hold a write lock; its locks are read locks. They keep out
// every read-write open's lock and are kept out by it, but two read-only opens do not
// exclude each other, since neither can write what the lock guards.
TEST_F(ByteLockTest, AReadOnlyOpenTakesReadLocks) {
  os::File reader = open_file(file, os::Access::read);
  os::File other_reader = open_file(file, os::Access::read);
  os::File writer = open_file(file);
  ASSERT_EQ(reader->lock(record_7, 1, os::LockWait::no), os::code::ok);
  EXPECT_EQ(probe(record_7), "held");
  EXPECT_EQ(writer->lock(record_7, 1, os::LockWait::no), os::code::lock_violation);
  EXPECT_EQ(other_reader->lock(record_7, 1, os::LockWait::no), os::code::ok);
  ASSERT_EQ(writer->lock(record_7 + 1, 1, os::LockWait::no), os::code::ok);
  EXPECT_EQ(reader->lock(record_7 + 1, 1, os::LockWait::no), os::code::lock_violation);
}

}  // namespace
