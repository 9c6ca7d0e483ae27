// Open folders on a file system that tells letter case apart and has symbolic links:
// twins are never told apart by a guess, and a link is never followed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/os/os.h"
#include "tests/support/child.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ChildProcess;
using testing_support::TempDir;

struct TwinCase {
  const char* name;
  std::vector<const char*> entries;
  const char* spelled;
  os::WinCode code;   // 0: found
  const char* found;  // the entry found
};

class FolderTwinTest : public ::testing::TestWithParam<TwinCase> {
 protected:
  TempDir tree;
};

TEST_P(FolderTwinTest, FindsOnlyAnEntryWithoutATwin) {
  for (const char* entry : GetParam().entries) tree.make_dirs(std::string("m/") + entry);
  auto folder = os::platform().open_folder(tree / "m");
  ASSERT_TRUE(folder.ok());
  auto found = folder.value()->find(GetParam().spelled);
  EXPECT_EQ(found.code(), GetParam().code);
  if (found.ok()) {
    EXPECT_EQ(found.value(), GetParam().found);
  }
}

// Short names are found by trying their spellings, long ones through a listing; both
// must agree.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderTwinTest,
    ::testing::Values(
        TwinCase{"ExactOnly", {"KL_005", "KL_006"}, "KL_005", 0, "KL_005"},
        TwinCase{"OtherCaseOnly", {"kL_005"}, "KL_005", 0, "kL_005"},
        TwinCase{"ExactWithTwin", {"KL_005", "kl_005"}, "KL_005", os::code::invalid_name, ""},
        TwinCase{"TwoTwinsNoExact", {"Kl_005", "kl_005"}, "KL_005", os::code::invalid_name, ""},
        TwinCase{"LongExactWithTwin", {"MORV_MODUL", "morv_modul"}, "MORV_MODUL", os::code::invalid_name, ""},
        TwinCase{"LongOtherCaseOnly", {"Tumbrela"}, "TUMBRELA", 0, "Tumbrela"},
        TwinCase{"Missing", {"KL_006"}, "KL_005", os::code::file_not_found, ""}),
    [](const ::testing::TestParamInfo<TwinCase>& info) { return info.param.name; });

class FolderLinkTest : public ::testing::Test {
 protected:
  TempDir tree;
  void SetUp() override {
    tree.write("outside/keep.txt", "keep");
    tree.make_dirs("m");
    ASSERT_EQ(symlink((tree / "outside").c_str(), (tree / "m/KL_001").c_str()), 0);
  }
};

TEST_F(FolderLinkTest, ALinkIsNeverOpenedAsAFolder) {
  auto module = os::platform().open_folder(tree / "m");
  ASSERT_TRUE(module.ok());
  EXPECT_EQ(module.value()->open_folder("KL_001").code(), os::code::directory);
  EXPECT_EQ(os::platform().open_folder(tree / "m/KL_001").code(), os::code::directory);
  EXPECT_EQ(os::attribute_letters(module.value()->describe("KL_001").value().attributes), "L");
}

TEST_F(FolderLinkTest, ALinkIsDeletedAsALink) {
  auto module = os::platform().open_folder(tree / "m");
  ASSERT_TRUE(module.ok());
  EXPECT_EQ(module.value()->delete_entry("KL_001"), os::code::ok);
  EXPECT_FALSE(tree.exists("m/KL_001"));
  EXPECT_EQ(tree.read("outside/keep.txt"), "keep");
}

}  // namespace

// Holds a folder open through a descriptor, as a file server holds the folders its
// clients browse, until told to let go.
CHILD_ROUTINE(hold_folder_open) {
  const int fd = open(args.at(0).c_str(), O_RDONLY | O_DIRECTORY);
  testing_support::tell_parent(fd >= 0 ? "ready" : "refused");
  testing_support::hear_parent();
  return 0;
}

namespace {

TEST(FolderInUseTest, AFolderAnotherProcessHoldsOpenIsNotRemoved) {
  TempDir tree;
  tree.make_dirs("m/KL_005");
  auto module = os::platform().open_folder(tree / "m");
  ASSERT_TRUE(module.ok());
  auto client = module.value()->open_folder("KL_005");
  ASSERT_TRUE(client.ok());
  {
    ChildProcess holder(testing_support::child_command("hold_folder_open", {tree / "m/KL_005"}));
    ASSERT_EQ(holder.read_line(), "ready");
    EXPECT_EQ(module.value()->remove_folder("KL_005", *client.value()), os::code::sharing_violation);
  }
  EXPECT_EQ(module.value()->remove_folder("KL_005", *client.value()), os::code::ok);
}

}  // namespace

namespace {

// Holders /proc shows elsewhere than in the holding process's descriptors: a thread that
// outlived the process's first thread (whose own entry then shows nothing), and a
// mapping whose descriptor was closed. The walk lists a folder before it empties it, so
// each deletion is answered by the census of open files.
struct HiddenHolder {
  const char* name;
  const char* probe;  // plain_probe's command
  bool folder;        // the holder holds the folder KL_001 itself, not the file in it
};

class HiddenHolderTest : public ::testing::TestWithParam<HiddenHolder> {
 protected:
  TempDir tree;
};

TEST_P(HiddenHolderTest, IsSeenUntilItLetsGo) {
  const bool folder = GetParam().folder;
  if (folder)
    tree.make_dirs("m/KL_001");
  else
    tree.write("m/KL_001/busy.txt", "b");
  ChildProcess holder({PLAIN_PROBE, GetParam().probe, tree / (folder ? "m/KL_001" : "m/KL_001/busy.txt")});
  ASSERT_EQ(holder.read_line(), "ready");
  auto module = os::platform().open_folder(tree / "m");
  ASSERT_TRUE(module.ok());
  auto client = module.value()->open_folder("KL_001");
  ASSERT_TRUE(client.ok());
  ASSERT_TRUE(module.value()->list().ok() && client.value()->list().ok());
  auto remove = [&] {
    return folder ? module.value()->remove_folder("KL_001", *client.value())
                  : client.value()->delete_entry("busy.txt");
  };
  EXPECT_EQ(remove(), os::code::sharing_violation);
  holder.close_input();
  holder.wait();
  EXPECT_EQ(remove(), os::code::ok);
}

INSTANTIATE_TEST_SUITE_P(Holders, HiddenHolderTest,
                         ::testing::Values(HiddenHolder{"AFileOpenInAThreadOnly", "hold-in-thread", false},
                                           HiddenHolder{"AFolderOpenInAThreadOnly", "hold-in-thread", true},
                                           HiddenHolder{"AFolderAThreadWorksIn", "work-in-thread", true},
                                           HiddenHolder{"AFileOnlyMapped", "map", false}),
                         [](const ::testing::TestParamInfo<HiddenHolder>& info) { return info.param.name; });

}  // namespace

// In a mount namespace of its own: two new tmpfs number their entries alike, so a file
// mapped from one has the inode of a file in the other. Tells the parent what deleting
// the file that is not mapped gives.
CHILD_ROUTINE(delete_beside_a_mapping_of_its_inode) {
  const std::string deleted_in = args.at(0) + "/a", mapped_in = args.at(0) + "/b";
  for (const std::string& folder : {deleted_in, mapped_in})
    if (mkdir(folder.c_str(), 0755) != 0 || mount("delvoka-test", folder.c_str(), "tmpfs", 0, nullptr) != 0)
      return 3;
  testing_support::write_file(deleted_in + "/busy.txt", "deleted");
  testing_support::write_file(mapped_in + "/busy.txt", "mapped");
  struct stat deleted {
  }, mapped{};
  stat((deleted_in + "/busy.txt").c_str(), &deleted);
  stat((mapped_in + "/busy.txt").c_str(), &mapped);
  ChildProcess holder({PLAIN_PROBE, "map", mapped_in + "/busy.txt"});
  if (holder.read_line() != "ready") return 3;
  auto folder = os::platform().open_folder(deleted_in);
  if (!folder.ok() || !folder.value()->list().ok()) return 3;
  testing_support::tell_parent(deleted.st_ino == mapped.st_ino
                                   ? std::to_string(folder.value()->delete_entry("busy.txt"))
                                   : "inodes differ");
  return 0;
}

namespace {

// A mapping is named by its inode and its file system's device, which on some file
// systems is not the device stat gives; a mapping of the same inode on another file
// system is looked up through its own link, and holds nothing else.
TEST(MappedInodeTest, AMappingOfTheSameInodeOnAnotherFileSystemHoldsNothingElse) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount";
  TempDir tree;
  std::vector<std::string> command{"/usr/bin/unshare", "--mount", "--propagation", "private"};
  for (const std::string& word :
       testing_support::child_command("delete_beside_a_mapping_of_its_inode", {tree.path()}))
    command.push_back(word);
  ChildProcess child(command);
  EXPECT_EQ(child.read_line(), "0");
  EXPECT_EQ(child.wait(), 0);
}

}  // namespace

namespace {

// Entries that only POSIX folders hold, and links the way POSIX makes them: none is ever
// read, dated or made writable, nor is anything reached through it; a FIFO is never
// opened, so nothing waits for a writer that never comes.
enum class Special { fifo, link_to_file, dangling_link, link_to_folder };
enum class Operation { open_for_reading, held, set_time, create_file, create_folder, rename };

struct SpecialCase {
  const char* name;
  Special entry;
  Operation operation;
  os::WinCode code;
};

class SpecialEntryTest : public ::testing::TestWithParam<SpecialCase> {
 protected:
  TempDir tree;

  void make(Special entry) {
    tree.make_dirs("m");
    tree.write("outside/target.txt", "outside");
    chmod((tree / "outside/target.txt").c_str(), 0644);
    const std::string at = tree / "m/e";
    int made = 0;
    if (entry == Special::fifo) made = mkfifo(at.c_str(), 0644);
    if (entry == Special::link_to_file) made = symlink((tree / "outside/target.txt").c_str(), at.c_str());
    if (entry == Special::dangling_link) made = symlink((tree / "outside/none.txt").c_str(), at.c_str());
    if (entry == Special::link_to_folder) made = symlink((tree / "outside").c_str(), at.c_str());
    ASSERT_EQ(made, 0);
  }

  os::WinCode run(os::FolderHandle& folder, Operation operation) {
    switch (operation) {
      case Operation::open_for_reading:
        return folder.open_entry_for_reading("e").code();
      case Operation::held: {
        auto held = folder.held_by_another_program("e");
        return held.ok() && held.value() ? os::code::sharing_violation : held.code();
      }
      case Operation::set_time:
        return folder.set_entry_time_and_read_only("e", os::FileTime{86400, 0}, true);
      case Operation::create_file:
        return folder.create_file("e").code();
      case Operation::create_folder:
        return folder.create_folder("e").code();
      case Operation::rename:
        return folder.rename_entry("e", "renamed");
    }
    return os::code::gen_failure;
  }
};

TEST_P(SpecialEntryTest, IsNeverFollowedOrOpened) {
  const SpecialCase& row = GetParam();
  make(row.entry);
  struct stat target_before {};
  ASSERT_EQ(stat((tree / "outside/target.txt").c_str(), &target_before), 0);
  auto folder = os::platform().open_folder(tree / "m");
  ASSERT_TRUE(folder.ok());
  EXPECT_EQ(run(*folder.value(), row.operation), row.code);

  struct stat own {
  }, target_after{};
  const std::string now_at = tree / (row.operation == Operation::rename ? "m/renamed" : "m/e");
  ASSERT_EQ(lstat(now_at.c_str(), &own), 0) << "the entry itself stays";
  EXPECT_EQ(row.entry == Special::fifo, S_ISFIFO(own.st_mode));
  ASSERT_EQ(stat((tree / "outside/target.txt").c_str(), &target_after), 0);
  EXPECT_EQ(target_after.st_mode, target_before.st_mode);
  EXPECT_EQ(target_after.st_mtim.tv_sec, target_before.st_mtim.tv_sec);
  EXPECT_EQ(tree.read("outside/target.txt"), "outside");
  EXPECT_FALSE(tree.exists("outside/none.txt"));
  EXPECT_FALSE(tree.exists("outside/e"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpecialEntryTest,
    ::testing::Values(
        SpecialCase{"FifoNotRead", Special::fifo, Operation::open_for_reading, os::code::access_denied},
        SpecialCase{"FifoNeverHeld", Special::fifo, Operation::held, os::code::ok},
        SpecialCase{"FifoNotDated", Special::fifo, Operation::set_time, os::code::access_denied},
        SpecialCase{"FifoNotReplacedByFile", Special::fifo, Operation::create_file, os::code::file_exists},
        SpecialCase{"FileLinkNotRead", Special::link_to_file, Operation::open_for_reading,
                    os::code::access_denied},
        SpecialCase{"FileLinkNeverHeld", Special::link_to_file, Operation::held, os::code::ok},
        SpecialCase{"FileLinkNotDated", Special::link_to_file, Operation::set_time, os::code::access_denied},
        SpecialCase{"FileLinkRenamedAsLink", Special::link_to_file, Operation::rename, os::code::ok},
        SpecialCase{"DanglingLinkNotCreatedThrough", Special::dangling_link, Operation::create_file,
                    os::code::file_exists},
        SpecialCase{"DanglingLinkNotMadeAFolder", Special::dangling_link, Operation::create_folder,
                    os::code::already_exists},
        SpecialCase{"FolderLinkNotDated", Special::link_to_folder, Operation::set_time,
                    os::code::access_denied},
        SpecialCase{"FolderLinkRenamedAsLink", Special::link_to_folder, Operation::rename, os::code::ok}),
    [](const ::testing::TestParamInfo<SpecialCase>& info) { return std::string(info.param.name); });

}  // namespace
