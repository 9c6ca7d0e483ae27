// The layer's services around the window: the shell copy and the single-instance
// guard, with real files and real second processes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "runtime/os/os.h"
#include "tests/support/child.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/told_boxes.h"
#include "ui/boxes.h"
#include "ui/core/instance.h"
#include "ui/memory_toolkit.h"
#include "ui/ui.h"

namespace {

using testing_support::child_command;
using testing_support::ChildProcess;
using testing_support::TempDir;

class ShellCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.write("DATA/klijenti.dbf", "old table");
    tree.write("DATA/klijenti1.dbf", "new table");
  }
  // Copy is operation 2 by default; the refusals below show that nil (delete) and 1 (move) are
  // turned down.
  int copy(const rt::Value& from, const rt::Value& to, rt::Value operation = rt::Value(2)) {
    return ui::SHELLFILES(0, from, to, operation, rt::Value(528));
  }
  // Backslash paths under the temporary tree; the first test spells the target data\KLIJENTI.DBF
  // and still reaches DATA/klijenti.dbf.
  std::string path(const std::string& relative) { return tree.path() + "\\" + relative; }
  TempDir tree;
};

TEST_F(ShellCopyTest, OverwritesWithoutAskingAndKeepsTheTargetsPermissions) {
  // The target gets mode 0604 first, so the check after the copy shows its permissions survived
  // the overwrite.
  chmod((tree / "DATA/klijenti.dbf").c_str(), 0604);
  EXPECT_EQ(copy(rt::Value(path("DATA\\klijenti1.dbf")), rt::Value(path("data\\KLIJENTI.DBF"))), 0);
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), "new table");
  struct stat info {};
  ASSERT_EQ(stat((tree / "DATA/klijenti.dbf").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
}

TEST_F(ShellCopyTest, FailsWithoutChangingATargetAnotherProgramHasOpen) {
  // The probe process opens the target and says "ready" once it holds it.
  ChildProcess other({PLAIN_PROBE, "hold", tree / "DATA/klijenti.dbf"});
  ASSERT_EQ(other.read_line(), "ready");
  EXPECT_NE(copy(rt::Value(path("DATA\\klijenti1.dbf")), rt::Value(path("DATA\\klijenti.dbf"))), 0);
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), "old table");
}

TEST_F(ShellCopyTest, ReadsASourceThisProgramHoldsOpenShared) {
  // This process keeps the source open read-write and shared while the copy reads it.
  auto held = os::platform().open_file(tree / "DATA/klijenti.dbf", os::Access::read_write, os::Share::shared,
                                       os::Disposition::open_existing);
  ASSERT_TRUE(held.ok());
  EXPECT_EQ(copy(rt::Value(path("DATA\\klijenti.dbf")), rt::Value(path("DATA\\klijenti.bck"))), 0);
  EXPECT_EQ(tree.read("DATA/klijenti.bck"), "old table");
}

TEST_F(ShellCopyTest, PairsListsCreatesFoldersAndFillsAnExistingFolder) {
  tree.make_dirs("backup");
  // Lists pair by position: the first source goes to a file under folders that do not exist yet,
  // the second into the existing backup folder under its own name.
  EXPECT_EQ(copy(rt::Value(rt::Array{path("DATA\\klijenti.dbf"), path("DATA\\klijenti1.dbf")}),
                 rt::Value(rt::Array{path("new\\deep\\k.bck"), path("backup")})),
            0);
  EXPECT_EQ(tree.read("new/deep/k.bck"), "old table");
  EXPECT_EQ(tree.read("backup/klijenti1.dbf"), "new table");
}

TEST_F(ShellCopyTest, RefusesWhatItCannotDoAndLeavesTheTarget) {
  const struct {
    const char* what;
    rt::Value from, to, operation;
  } refusals[] = {
      {"missing source", rt::Value(path("DATA\\none.dbf")), rt::Value(path("DATA\\klijenti.dbf")),
       rt::Value(2)},
      {"delete, the default operation", rt::Value(path("DATA\\klijenti1.dbf")),
       rt::Value(path("DATA\\klijenti.dbf")), rt::Value()},
      {"move", rt::Value(path("DATA\\klijenti1.dbf")), rt::Value(path("DATA\\klijenti.dbf")), rt::Value(1)},
      {"lists of different length", rt::Value(rt::Array{path("DATA\\klijenti1.dbf")}), rt::Value(rt::Array{}),
       rt::Value(2)},
  };
  // For every refusal the call returns nonzero and both files stay as they were.
  for (const auto& refusal : refusals) {
    EXPECT_NE(copy(refusal.from, refusal.to, refusal.operation), 0) << refusal.what;
    EXPECT_EQ(tree.read("DATA/klijenti.dbf"), "old table") << refusal.what;
    EXPECT_TRUE(tree.exists("DATA/klijenti1.dbf")) << refusal.what;
  }
}

// Takes the guard of this test binary's path, says what it found, and holds it until
// told to go.
CHILD_ROUTINE(hold_instance_guard) {
  ui::core::probe_instance_guard();
  // Says "first" or "another", then blocks in hear_parent; the test ends it by closing its input
  // or by killing it.
  testing_support::tell_parent(ui::another_instance() ? "another" : "first");
  testing_support::hear_parent();
  return 0;
}

CHILD_ROUTINE(refuse_second_instance) {
  ui_testing::ToldBoxes boxes;
  ui::memory::install({.boxes = &boxes});
  ui::core::probe_instance_guard();
  // Another copy holds the guard, so this shows the Stop box and ends the process with status 0;
  // "still running" and status 3 would mean it went on.
  ui::SETMULTIPLE(false);
  testing_support::tell_parent("still running");
  return 3;
}

TEST(InstanceGuard, ASecondCopyFindsTheFirstUntilTheFirstEndsHoweverItEnds) {
  ChildProcess first(child_command("hold_instance_guard"));
  ASSERT_EQ(first.read_line(), "first");
  ChildProcess second(child_command("hold_instance_guard"));
  EXPECT_EQ(second.read_line(), "another");
  // Closing the input lets the second copy leave hear_parent and return 0.
  second.close_input();
  EXPECT_EQ(second.wait(), 0);

  ChildProcess refused(child_command("refuse_second_instance"));
  EXPECT_EQ(refused.read_line(), "box Stop: Program Already Running");
  EXPECT_EQ(refused.wait(), 0) << "the refused copy ends with status 0";

  // The first copy is killed without any cleanup of its own, so only the system can free its
  // guard.
  first.kill_now();
  first.wait();
  ChildProcess after(child_command("hold_instance_guard"));
  EXPECT_EQ(after.read_line(), "first") << "the system released the guard of the killed copy";
  after.close_input();
  after.wait();
}

TEST(InstanceGuard, IsNamedByTheProgramPathWithBackslashesReplaced) {
  // Backslashes become underscores and the colon stays; a path with forward slashes is used
  // unchanged.
  EXPECT_EQ(ui::core::instance_guard_name("C:\\Tools\\Delvoka.exe"), "C:_Tools_Delvoka.exe");
  EXPECT_EQ(ui::core::instance_guard_name("/opt/delvoka/Delvoka"), "/opt/delvoka/Delvoka");
}

}  // namespace
