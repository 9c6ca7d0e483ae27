// The pack on a file system that has no room left: a small tmpfs of the test's own, in a
// mount namespace of its own (root only), filled to the last page before the pack.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/client_table.h"
#include "engine/db.h"
#include "runtime/error/error.h"
#include "tests/support/child.h"
#include "tests/support/temp_dir.h"

namespace {

// Writes until the file system refuses: nothing is left for a new page afterwards.
void fill_up(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const std::string chunk(4096, 'x');
  while (write(fd, chunk.data(), chunk.size()) > 0) {
  }
  while (write(fd, "x", 1) > 0) {
  }
  close(fd);
}

// Six clients, three of them deleted, so that the pack must move records.
bool write_table(const std::string& path) {
  if (!db::DBCREATE(path, delvoka::current_layout())) return false;
  db::DBSELECTAREA(1);
  if (!db::DBUSEAREA(false, {}, path, std::nullopt, false)) return false;
  for (int n = 1; n <= 6; ++n) {
    db::DBAPPEND();
    db::FIELDPUT(1, rt::Value(rt::Number::integer(n, 4)));
    if (n % 2 == 0) db::DBDELETE();
  }
  db::DBCLOSEALL();
  return true;
}

struct Stopped {
  rt::ErrorFields error;
};

}  // namespace

// Packs a table on the full file system at args[0] and tells the parent what happened:
// the error raised, whether the table and the folder are as before, and the records
// after a second pack once room was made.
CHILD_ROUTINE(pack_on_a_full_disk) {
  const std::string folder = args.at(0);
  const std::string table = folder + "/klijenti.dbf";
  if (!write_table(table)) return 3;
  fill_up(folder + "/filler");
  const std::string before = testing_support::read_file(table);
  rt::ERRORBLOCK([](rt::ERROR_& error) -> rt::Value {
    throw Stopped{{error.GENCODE(), error.SUBCODE(), error.SUBSYSTEM(), error.OSCODE()}};
  });
  db::DBSELECTAREA(1);
  if (!db::DBUSEAREA(false, {}, table, std::nullopt, false)) return 4;
  try {
    db::DBPACK();
    testing_support::tell_parent("packed");
  } catch (const Stopped& stopped) {
    testing_support::tell_parent("error " + std::to_string(stopped.error.gencode) + "/" +
                                 std::to_string(stopped.error.subcode) + " " +
                                 std::to_string(stopped.error.oscode));
  }
  testing_support::tell_parent(testing_support::read_file(table) == before ? "table unchanged"
                                                                           : "table changed");
  testing_support::tell_parent(access((folder + "/klijenti.pak").c_str(), F_OK) == 0 ? "marker left"
                                                                                     : "no marker");
  unlink((folder + "/filler").c_str());
  db::DBPACK();
  testing_support::tell_parent("records " + std::to_string(db::RECCOUNT()));
  db::DBCLOSEALL();
  return 0;
}

namespace {

TEST(FullDiskTest, ThePackReportsTheFullDiskAsItsWriteErrorAndLosesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "a tmpfs of the test's own needs root";
  testing_support::TempDir tree;
  tree.make_dirs("small");
  std::vector<std::string> command{"/usr/bin/unshare",
                                   "--mount",
                                   "--propagation",
                                   "private",
                                   "/bin/sh",
                                   "-c",
                                   "mount -t tmpfs -o size=64k delvoka-full \"$0\" && exec \"$@\"",
                                   tree / "small"};
  for (std::string& word : testing_support::child_command("pack_on_a_full_disk", {tree / "small"}))
    command.push_back(std::move(word));
  testing_support::ChildProcess packer(command);
  const std::string told = packer.read_all();
  ASSERT_EQ(packer.wait(), 0) << told;
  EXPECT_EQ(told, "error 24/1011 112\ntable unchanged\nno marker\nrecords 3\n");
}

}  // namespace
