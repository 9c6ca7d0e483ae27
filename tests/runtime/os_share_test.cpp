// Share modes behave as on Windows: an exclusive open fails while any other open of
// the file exists and keeps later opens out; shared opens coexist. It holds between
// two opens of one process, between processes, and against plain programs.
#include <gtest/gtest.h>

#include "runtime/os/os.h"
#include "tests/support/child.h"
#include "tests/support/host.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ChildProcess;
using testing_support::TempDir;

// Every open asks for read-write access, and the default open_existing means only tests that name
// a disposition can create or empty the file.
os::Result<os::File> open_as(const std::string& path, os::Share share,
                             os::Disposition disposition = os::Disposition::open_existing) {
  return os::platform().open_file(path, os::Access::read_write, share, disposition);
}

os::Share share_named(const std::string& name) {
  // Any name other than "exclusive", a misspelt one included, gives Share::shared.
  return name == "exclusive" ? os::Share::exclusive : os::Share::shared;
}
}  // namespace

// Opens a file with the layer and keeps it open until the parent says so.
CHILD_ROUTINE(open_file) {
  auto opened = open_as(args.at(0), share_named(args.at(1)));
  // The parent reads this one line to learn whether the open took; a refusal carries its code, so
  // a failing test shows why.
  testing_support::tell_parent(opened.ok() ? "ready" : "refused " + std::to_string(opened.code()));
  // Blocks until the parent speaks or closes its side, so the open stays alive the whole time the
  // parent's test runs.
  testing_support::hear_parent();
  return 0;
}

namespace {

struct ShareCase {
  const char* first;
  const char* second;
  bool second_succeeds;
};

class ShareModeTest : public ::testing::TestWithParam<ShareCase> {
 protected:
  TempDir tree;
  // Built from tree, so tree must stay declared before it for member initialisation to work.
  std::string file = tree / "t.dbf";
  void SetUp() override { tree.write("t.dbf", "content"); }
};

// Both opens live in one process, so share modes must be enforced among the layer's own handles
// too.
TEST_P(ShareModeTest, TwoOpensInOneProcess) {
  auto first = open_as(file, share_named(GetParam().first));
  ASSERT_TRUE(first.ok());
  auto second = open_as(file, share_named(GetParam().second));
  EXPECT_EQ(second.ok(), GetParam().second_succeeds);
  if (!GetParam().second_succeeds) {
    EXPECT_EQ(second.code(), os::code::sharing_violation);
  }
}

TEST_P(ShareModeTest, OpensInTwoProcesses) {
  // Waiting for "ready" makes sure the child's open exists before the second open is tried.
  ChildProcess holder(testing_support::child_command("open_file", {file, GetParam().first}));
  ASSERT_EQ(holder.read_line(), "ready");
  auto second = open_as(file, share_named(GetParam().second));
  EXPECT_EQ(second.ok(), GetParam().second_succeeds);
  if (!GetParam().second_succeeds) {
    EXPECT_EQ(second.code(), os::code::sharing_violation);
  }
}

// Only shared against shared succeeds; an exclusive open on either side gives sharing_violation.
INSTANTIATE_TEST_SUITE_P(Modes, ShareModeTest,
                         ::testing::Values(ShareCase{"shared", "shared", true},
                                           ShareCase{"shared", "exclusive", false},
                                           ShareCase{"exclusive", "shared", false},
                                           ShareCase{"exclusive", "exclusive", false}));

class ForeignOpenTest : public ::testing::Test {
 protected:
  TempDir tree;
  std::string file = tree / "t.dbf";
  void SetUp() override { tree.write("t.dbf", "content"); }
};

TEST_F(ForeignOpenTest, ExclusiveOpenFailsWhileAPlainProgramHoldsTheFile) {
  // The plain program holds the file outside the layer: the exclusive open must still see it,
  // while a shared open is let in.
  ChildProcess plain({PLAIN_PROBE, "hold", file});
  ASSERT_EQ(plain.read_line(), "ready");
  EXPECT_EQ(open_as(file, os::Share::exclusive).code(), os::code::sharing_violation);
  EXPECT_TRUE(open_as(file, os::Share::shared).ok());
  // Closing its input lets the plain program end and let go of the file; waiting makes sure it has
  // done so before the exclusive open is tried again.
  plain.close_input();
  plain.wait();
  EXPECT_TRUE(open_as(file, os::Share::exclusive).ok());
}

TEST_F(ForeignOpenTest, ARefusedEmptyingOpenLeavesTheContent) {
  ChildProcess holder(testing_support::child_command("open_file", {file, "shared"}));
  ASSERT_EQ(holder.read_line(), "ready");
  // create_always would empty the file, so the refusal has to come before any truncation; the
  // unchanged content proves it did.
  auto created = open_as(file, os::Share::exclusive, os::Disposition::create_always);
  EXPECT_EQ(created.code(), os::code::sharing_violation);
  EXPECT_EQ(tree.read("t.dbf"), "content");
}

// While a folder is being emptied, deletions share one recent census of open files; a
// file the census saw open must still be deletable once its holder has let it go.
TEST_F(ForeignOpenTest, ADeletionInAFolderBeingEmptiedIsRefusedOnlyWhileTheFileIsHeld) {
  tree.write("KL_001/busy.txt", "x");
  // The folder is listed before anything is held or deleted, so the deletions come after a
  // listing, as they do while a folder is emptied.
  ASSERT_TRUE(os::platform().list_dir(tree / "KL_001").ok());
  const std::string busy = tree / "KL_001/busy.txt";
  ChildProcess plain({PLAIN_PROBE, "hold", busy});
  ASSERT_EQ(plain.read_line(), "ready");
  // The first deletion meets the held file; the second comes after the holder exited and must not
  // be refused on the strength of a census taken while it still held the file.
  EXPECT_EQ(os::platform().delete_file(busy), os::code::sharing_violation);
  plain.close_input();
  plain.wait();
  EXPECT_EQ(os::platform().delete_file(busy), os::code::ok);
  EXPECT_FALSE(tree.exists("KL_001/busy.txt"));
}

TEST_F(ForeignOpenTest, AReadOnlyEntryRefusesWritingEvenToRoot) {
  // The read-write open must be refused even when the test runs as root, while a read-only open of
  // the same entry still goes through.
  testing_support::make_read_only(file);
  EXPECT_EQ(open_as(file, os::Share::shared).code(), os::code::access_denied);
  EXPECT_TRUE(os::platform()
                  .open_file(file, os::Access::read, os::Share::shared, os::Disposition::open_existing)
                  .ok());
}

TEST_F(ForeignOpenTest, NothingIsWrittenEmptiedOrCreatedThroughALink) {
  tree.write("precious.txt", "keep");
  const std::string link = tree / "Delvoka.log";
  // Where no link can be made, the test is skipped rather than failed.
  if (!testing_support::make_link(link, tree / "precious.txt"))
    GTEST_SKIP() << testing_support::no_file_links;
  // Every disposition, including those that would create or empty, is refused for a writing open
  // through the link; a reading open is still allowed, and the target keeps its bytes.
  for (auto disposition : {os::Disposition::open_existing, os::Disposition::open_always,
                           os::Disposition::create_always, os::Disposition::truncate_existing}) {
    EXPECT_EQ(open_as(link, os::Share::shared, disposition).code(), os::code::access_denied);
  }
  auto reading =
      os::platform().open_file(link, os::Access::read, os::Share::shared, os::Disposition::open_existing);
  EXPECT_TRUE(reading.ok());
  EXPECT_EQ(tree.read("precious.txt"), "keep");
}

}  // namespace
