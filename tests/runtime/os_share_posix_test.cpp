// A FIFO, which Windows has no equal for, is refused without blocking.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "runtime/os/os.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

// Every open asks for read-write access, so the refusals below are of opens that could write.
os::Result<os::File> open_as(const std::string& path, os::Share share, os::Disposition disposition) {
  return os::platform().open_file(path, os::Access::read_write, share, disposition);
}

class PosixEntryOpenTest : public ::testing::Test {
 protected:
  TempDir tree;
};

TEST_F(PosixEntryOpenTest, AFifoIsRefusedWithoutBlocking) {
  const std::string fifo = tree / "Delvoka.log";
  // A plain open of a FIFO can wait for its other end, so the test only finishes if the layer
  // returns an answer instead.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  // Both an open that keeps the entry and one that would replace it must be refused, whatever the
  // share mode.
  EXPECT_EQ(open_as(fifo, os::Share::shared, os::Disposition::open_always).code(), os::code::access_denied);
  EXPECT_EQ(open_as(fifo, os::Share::exclusive, os::Disposition::create_always).code(),
            os::code::access_denied);
}

}  // namespace
