// Open folders: entries are found without regard to case, opened, deleted and removed
// relative to the folder, and a folder is removed only while it is still the folder that
// was emptied. Entries other programs hold open, or work in, are refused as on Windows.
#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/os/os.h"
#include "tests/support/child.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ChildProcess;
using testing_support::TempDir;

std::vector<std::string> names_of(const std::vector<os::DirEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  return names;
}

class FolderTest : public ::testing::Test {
 protected:
  TempDir tree;
  os::Folder open(const std::string& relative) {
    auto folder = os::platform().open_folder(tree / relative);
    EXPECT_TRUE(folder.ok()) << relative << ": " << folder.code();
    return folder.ok() ? std::move(folder.value()) : nullptr;
  }
};

TEST_F(FolderTest, ListsByFoldedNameWithoutDotEntries) {
  tree.write("m/b.txt", "b");
  tree.write("m/A.txt", "a");
  tree.make_dirs("m/c");
  auto folder = open("m");
  auto listing = folder->list();
  ASSERT_TRUE(listing.ok());
  EXPECT_EQ(names_of(listing.value()), (std::vector<std::string>{"A.txt", "b.txt", "c"}));
  EXPECT_EQ(os::attribute_letters(listing.value()[2].attributes), "D");
}

TEST_F(FolderTest, FindsTheOneEntryWhateverItsCase) {
  tree.make_dirs("DATA/MORV/kl_007");
  auto data = open("DATA");
  EXPECT_EQ(data->find("morv").value(), "MORV");
  auto module = data->open_folder("MORV");
  ASSERT_TRUE(module.ok());
  EXPECT_EQ(module.value()->find("KL_007").value(), "kl_007");
  EXPECT_EQ(module.value()->find("KL_008").code(), os::code::file_not_found);
  EXPECT_EQ(data->find("..").code(), os::code::invalid_name);
}

TEST_F(FolderTest, EmptiesAndRemovesThroughTheOpenFolder) {
  tree.write("m/KL_001/a.txt", "a");
  tree.write("m/KL_001/sub/b.txt", "b");
  auto module = open("m");
  auto client = module->open_folder("KL_001");
  ASSERT_TRUE(client.ok());
  auto sub = client.value()->open_folder("sub");
  ASSERT_TRUE(sub.ok());
  EXPECT_EQ(sub.value()->delete_entry("b.txt"), os::code::ok);
  EXPECT_EQ(client.value()->remove_folder("sub", *sub.value()), os::code::ok);
  EXPECT_EQ(module->remove_folder("KL_001", *client.value()), os::code::dir_not_empty);
  EXPECT_EQ(client.value()->delete_entry("a.txt"), os::code::ok);
  EXPECT_EQ(client.value()->delete_entry("a.txt"), os::code::file_not_found);
  EXPECT_EQ(module->remove_folder("KL_001", *client.value()), os::code::ok);
  EXPECT_FALSE(tree.exists("m/KL_001"));
}

TEST_F(FolderTest, AFileIsNoFolderAndAFolderIsNoFile) {
  tree.write("m/KL_002", "a file");
  tree.make_dirs("m/sub");
  auto module = open("m");
  EXPECT_EQ(module->open_folder("KL_002").code(), os::code::directory);
  EXPECT_EQ(module->open_folder("KL_003").code(), os::code::file_not_found);
  EXPECT_EQ(module->delete_entry("sub"), os::code::access_denied);
  EXPECT_TRUE(tree.exists("m/sub"));
}

// A folder renamed away after it was emptied, with another put in its place: the name
// no longer leads to what was emptied, so nothing is removed.
TEST_F(FolderTest, ANameThatNoLongerLeadsToTheEmptiedFolderIsLeftAlone) {
  tree.make_dirs("m/KL_004");
  auto module = open("m");
  auto client = module->open_folder("KL_004");
  ASSERT_TRUE(client.ok());
  std::filesystem::rename(tree / "m/KL_004", tree / "m/elsewhere");
  tree.make_dirs("m/KL_004");
  EXPECT_EQ(module->remove_folder("KL_004", *client.value()), os::code::access_denied);
  EXPECT_TRUE(tree.exists("m/KL_004"));
  EXPECT_TRUE(tree.exists("m/elsewhere"));
}

TEST_F(FolderTest, AFileAnotherProgramHoldsOpenIsNotDeleted) {
  tree.write("KL_001/busy.txt", "x");
  auto client = open("KL_001");
  ASSERT_TRUE(client->list().ok());
  {
    ChildProcess holder({PLAIN_PROBE, "hold", tree / "KL_001/busy.txt"});
    ASSERT_EQ(holder.read_line(), "ready");
    EXPECT_EQ(client->delete_entry("busy.txt"), os::code::sharing_violation);
  }
  EXPECT_EQ(client->delete_entry("busy.txt"), os::code::ok);
}

}  // namespace

// Keeps its current directory in the folder it was started in until told to end.
CHILD_ROUTINE(work_in_folder) {
  testing_support::tell_parent("ready");
  testing_support::hear_parent();
  return 0;
}

namespace {

// A folder another program works in is in use: it stays, by name and by path, until
// that program has left it.
TEST_F(FolderTest, AFolderAnotherProgramWorksInIsNotRemoved) {
  tree.make_dirs("m/KL_005");
  auto module = open("m");
  auto client = module->open_folder("KL_005");
  ASSERT_TRUE(client.ok());
  ASSERT_TRUE(client.value()->list().ok());
  {
    ChildProcess worker(testing_support::child_command("work_in_folder"), {}, tree / "m/KL_005");
    ASSERT_EQ(worker.read_line(), "ready");
    EXPECT_EQ(module->remove_folder("KL_005", *client.value()), os::code::sharing_violation);
    EXPECT_EQ(os::platform().remove_dir(tree / "m/KL_005"), os::code::sharing_violation);
    EXPECT_TRUE(tree.exists("m/KL_005"));
  }
  EXPECT_EQ(module->remove_folder("KL_005", *client.value()), os::code::ok);
}

}  // namespace
