// A file under a kernel lease (what a Samba server sets for an SMB client's oplock when
// kernel oplocks are on) is opened once the holder has let go, as Windows waits for an
// oplock break, instead of failing at once.
#define _GNU_SOURCE 1
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <ctime>

#include "runtime/os/os.h"
#include "tests/support/child.h"
#include "tests/support/temp_dir.h"

// Takes a read lease on the file, waits for the kernel's break notice, keeps the lease a
// moment longer (a holder writing back what it cached), then lets go.
CHILD_ROUTINE(hold_lease) {
  sigset_t notice;
  sigemptyset(&notice);
  sigaddset(&notice, SIGIO);
  sigprocmask(SIG_BLOCK, &notice, nullptr);
  const int fd = open(args.at(0).c_str(), O_RDONLY);
  if (fd < 0 || fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
    testing_support::tell_parent("refused");
    return 1;
  }
  testing_support::tell_parent("ready");
  const timespec limit{20, 0};
  if (sigtimedwait(&notice, nullptr, &limit) != SIGIO) {
    testing_support::tell_parent("no break");
    return 1;
  }
  const timespec moment{0, 200 * 1000 * 1000};
  nanosleep(&moment, nullptr);
  fcntl(fd, F_SETLEASE, F_UNLCK);
  testing_support::tell_parent("released");
  return 0;
}

namespace {

TEST(LeaseTest, AnOpenWaitsForTheLeaseHolderToLetGo) {
  testing_support::TempDir tree;
  tree.write("klijenti.dbf", "table");
  testing_support::ChildProcess holder(testing_support::child_command("hold_lease", {tree / "klijenti.dbf"}));
  const std::string answer = holder.read_line();
  if (answer == "refused") GTEST_SKIP() << "this file system or user cannot take leases";
  ASSERT_EQ(answer, "ready");
  auto opened = os::platform().open_file(tree / "klijenti.dbf", os::Access::read_write, os::Share::shared,
                                         os::Disposition::open_existing);
  EXPECT_TRUE(opened.ok()) << opened.code();
  EXPECT_EQ(holder.read_line(), "released");
}

}  // namespace
