// An open folder reaches its entries relative to itself: a folder renamed, or replaced
// by a link, while the tool works in it cannot send a deletion anywhere else.
#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/os/os.h"
#include "tests/support/child.h"
#include "tests/support/host.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ChildProcess;
using testing_support::TempDir;

class FolderHandleTest : public ::testing::Test {
 protected:
  TempDir tree;

  os::Folder open(const std::string& relative) {
    auto opened = os::platform().open_folder(tree / relative);
    EXPECT_TRUE(opened.ok()) << relative << ": " << opened.code();
    return opened.ok() ? std::move(opened.value()) : nullptr;
  }

  static std::vector<std::string> names(os::FolderHandle& folder) {
    std::vector<std::string> result;
    auto listed = folder.list();
    EXPECT_TRUE(listed.ok()) << listed.code();
    if (!listed.ok()) return result;
    for (const auto& entry : listed.value())
      result.push_back(entry.name + ":" + os::attribute_letters(entry.attributes));
    return result;
  }
};

TEST_F(FolderHandleTest, ListsItsEntriesByFoldedNameWithoutDots) {
  tree.write("KL_001/b.txt", "bb");
  tree.write("KL_001/A.TXT", "a");
  tree.write("KL_001/c/inner.txt", "i");
  os::Folder folder = open("KL_001");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(names(*folder), (std::vector<std::string>{"A.TXT:A", "b.txt:A", "c:D"}));
}

TEST_F(FolderHandleTest, FindsTheOneEntryOfAFoldedSpelling) {
  tree.write("KL_001/Spis.TXT", "s");
  os::Folder folder = open("KL_001");
  ASSERT_NE(folder, nullptr);
  auto found = folder->find("spis.txt");
  ASSERT_TRUE(found.ok()) << found.code();
  EXPECT_EQ(found.value(), "Spis.TXT");
  EXPECT_EQ(folder->find("none.txt").code(), os::code::file_not_found);
  auto described = folder->describe("Spis.TXT");
  ASSERT_TRUE(described.ok()) << described.code();
  EXPECT_EQ(described->size, 1u);
  EXPECT_EQ(folder->describe("none.txt").code(), os::code::file_not_found);
}

TEST_F(FolderHandleTest, OpensSubfoldersButNeitherFilesNorLinks) {
  tree.write("KL_001/sub/x.txt", "x");
  tree.write("KL_001/file.txt", "f");
  tree.write("outside/keep.txt", "k");
  ASSERT_TRUE(testing_support::make_link(tree / "KL_001/link", tree / "outside"));
  os::Folder folder = open("KL_001");
  ASSERT_NE(folder, nullptr);
  auto sub = folder->open_folder("sub");
  ASSERT_TRUE(sub.ok()) << sub.code();
  EXPECT_EQ(names(*sub.value()), (std::vector<std::string>{"x.txt:A"}));
  EXPECT_EQ(folder->open_folder("file.txt").code(), os::code::directory);
  EXPECT_EQ(folder->open_folder("link").code(), os::code::directory);
  EXPECT_EQ(folder->open_folder("none").code(), os::code::file_not_found);
  EXPECT_EQ(os::platform().open_folder(tree / "KL_001/link").code(), os::code::directory);
  EXPECT_EQ(os::platform().open_folder(tree / "KL_001/none").code(), os::code::file_not_found);
  EXPECT_EQ(os::platform().open_folder(tree / "none/none").code(), os::code::path_not_found);
}

TEST_F(FolderHandleTest, DeletesFilesButRefusesFoldersAndReadOnlyFiles) {
  tree.write("KL_001/plain.txt", "p");
  tree.write("KL_001/locked.txt", "l");
  tree.make_dirs("KL_001/sub");
  testing_support::make_read_only(tree / "KL_001/locked.txt");
  os::Folder folder = open("KL_001");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->delete_entry("plain.txt"), os::code::ok);
  EXPECT_EQ(folder->delete_entry("locked.txt"), os::code::access_denied);
  EXPECT_EQ(folder->delete_entry("sub"), os::code::access_denied);
  EXPECT_EQ(folder->delete_entry("plain.txt"), os::code::file_not_found);
  EXPECT_FALSE(tree.exists("KL_001/plain.txt"));
  EXPECT_TRUE(tree.exists("KL_001/locked.txt"));
}

TEST_F(FolderHandleTest, AFileAnotherProgramHoldsIsRefusedUntilItLetsGo) {
  tree.write("KL_001/busy.txt", "b");
  os::Folder folder = open("KL_001");
  ASSERT_NE(folder, nullptr);
  ChildProcess plain({PLAIN_PROBE, "hold", tree / "KL_001/busy.txt"});
  ASSERT_EQ(plain.read_line(), "ready");
  EXPECT_EQ(folder->delete_entry("busy.txt"), os::code::sharing_violation);
  plain.close_input();
  plain.wait();
  EXPECT_EQ(folder->delete_entry("busy.txt"), os::code::ok);
}

// The question a plan asks before anything is deleted: who holds an entry, answered as
// the deletion would find it, and nothing changed by asking.
TEST_F(FolderHandleTest, TellsWhetherAnotherProgramHoldsAnEntryAndChangesNothing) {
  tree.write("KL_001/busy.txt", "b");
  tree.write("KL_001/free.txt", "f");
  os::Folder folder = open("KL_001");
  ASSERT_NE(folder, nullptr);
  ASSERT_TRUE(folder->list().ok());
  const auto held = [&](const std::string& name) {
    auto answer = folder->held_by_another_program(name);
    return answer.ok() ? std::string(answer.value() ? "held" : "free")
                       : "code " + std::to_string(answer.code());
  };
  {
    ChildProcess plain({PLAIN_PROBE, "hold", tree / "KL_001/busy.txt"});
    ASSERT_EQ(plain.read_line(), "ready");
    EXPECT_EQ(held("busy.txt"), "held");
    EXPECT_EQ(held("free.txt"), "free");
    EXPECT_EQ(held("none.txt"), "code 2");
    plain.close_input();
    plain.wait();
  }
  EXPECT_EQ(held("busy.txt"), "free");
  EXPECT_EQ(tree.read("KL_001/busy.txt"), "b");
  EXPECT_EQ(tree.read("KL_001/free.txt"), "f");
}

TEST_F(FolderHandleTest, AFolderAnotherProgramWorksInIsHeld) {
  tree.make_dirs("m/KL_005");
  tree.make_dirs("m/KL_006");
  os::Folder module = open("m");
  ASSERT_NE(module, nullptr);
  ChildProcess worker(testing_support::child_command("work_in_folder"), {}, tree / "m/KL_005");
  ASSERT_EQ(worker.read_line(), "ready");
  auto busy = module->held_by_another_program("KL_005");
  auto free = module->held_by_another_program("KL_006");
  ASSERT_TRUE(busy.ok() && free.ok()) << busy.code() << " " << free.code();
  EXPECT_TRUE(busy.value());
  EXPECT_FALSE(free.value());
}

TEST_F(FolderHandleTest, RemovesOnlyTheEmptiedFolder) {
  tree.write("KL_001/full/x.txt", "x");
  tree.make_dirs("KL_001/empty");
  tree.make_dirs("KL_001/other");
  os::Folder folder = open("KL_001");
  ASSERT_NE(folder, nullptr);
  auto full = folder->open_folder("full");
  auto empty = folder->open_folder("empty");
  ASSERT_TRUE(full.ok() && empty.ok());
  EXPECT_EQ(folder->remove_folder("full", *full.value()), os::code::dir_not_empty);
  EXPECT_EQ(folder->remove_folder("other", *empty.value()), os::code::access_denied);
  EXPECT_TRUE(tree.exists("KL_001/other"));
  EXPECT_EQ(folder->remove_folder("empty", *empty.value()), os::code::ok);
  empty.value().reset();
  EXPECT_FALSE(tree.exists("KL_001/empty"));
  EXPECT_EQ(full.value()->delete_entry("x.txt"), os::code::ok);
  EXPECT_EQ(folder->remove_folder("full", *full.value()), os::code::ok);
  full.value().reset();
  EXPECT_FALSE(tree.exists("KL_001/full"));
}

// The folder being emptied is moved away and a link to a folder outside the tree takes
// its name: the open folder still is the moved one, and nothing outside is touched.
TEST_F(FolderHandleTest, AFolderSwappedForALinkStillDeletesInItself) {
  tree.write("DATA/KL_001/spis.txt", "client");
  tree.write("outside/spis.txt", "precious");
  os::Folder folder = open("DATA/KL_001");
  ASSERT_NE(folder, nullptr);
  ASSERT_EQ(names(*folder), (std::vector<std::string>{"spis.txt:A"}));
  std::filesystem::rename(tree / "DATA/KL_001", tree / "moved");
  ASSERT_TRUE(testing_support::make_link(tree / "DATA/KL_001", tree / "outside"));
  const os::WinCode deleted = folder->delete_entry("spis.txt");
  EXPECT_EQ(tree.read("outside/spis.txt"), "precious");
  if (!testing_support::wine_version().empty()) {
    // Wine opens the entry by the path the folder was opened under, which leads outside
    // now: the handle is not the folder's entry, and nothing is deleted through it.
    EXPECT_EQ(deleted, os::code::access_denied);
    EXPECT_EQ(tree.read("moved/spis.txt"), "client");
    GTEST_SKIP() << testing_support::wine_deletes_by_path;
  }
  EXPECT_EQ(deleted, os::code::ok);
  EXPECT_FALSE(tree.exists("moved/spis.txt"));
}

// What takes the name of an open folder once it is moved away: nothing, another folder,
// a link to a folder outside the tree.
enum class InItsPlace { nothing, another_folder, link_outside };

class MovedFolderTest : public FolderHandleTest, public ::testing::WithParamInterface<InItsPlace> {};

// The open folder lists itself, not whatever its old name leads to now.
TEST_P(MovedFolderTest, StillListsItself) {
  tree.write("DATA/KL_001/spis.txt", "client");
  tree.write("outside/precious.txt", "precious");
  os::Folder folder = open("DATA/KL_001");
  ASSERT_NE(folder, nullptr);
  std::filesystem::rename(tree / "DATA/KL_001", tree / "moved");
  if (GetParam() == InItsPlace::another_folder) tree.write("DATA/KL_001/other.txt", "other");
  if (GetParam() == InItsPlace::link_outside) {
    ASSERT_TRUE(testing_support::make_link(tree / "DATA/KL_001", tree / "outside"));
  }
  EXPECT_EQ(names(*folder), (std::vector<std::string>{"spis.txt:A"}));
  auto found = folder->find("SPIS.TXT");
  ASSERT_TRUE(found.ok()) << found.code();
  EXPECT_EQ(found.value(), "spis.txt");
}

std::string in_its_place_name(const ::testing::TestParamInfo<InItsPlace>& info) {
  switch (info.param) {
    case InItsPlace::nothing:
      return "Nothing";
    case InItsPlace::another_folder:
      return "AnotherFolder";
    case InItsPlace::link_outside:
      return "LinkOutside";
  }
  return "";
}

INSTANTIATE_TEST_SUITE_P(Cases, MovedFolderTest,
                         ::testing::Values(InItsPlace::nothing, InItsPlace::another_folder,
                                           InItsPlace::link_outside),
                         in_its_place_name);

TEST_F(FolderHandleTest, ALinkInTheFolderIsDeletedAsALinkAndItsTargetSurvives) {
  tree.write("outside/keep.txt", "k");
  tree.make_dirs("KL_001");
  ASSERT_TRUE(testing_support::make_link(tree / "KL_001/to_outside", tree / "outside"));
  os::Folder folder = open("KL_001");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(names(*folder), (std::vector<std::string>{"to_outside:L"}));
  const os::WinCode deleted = folder->delete_entry("to_outside");
  EXPECT_EQ(tree.read("outside/keep.txt"), "k");
  if (!testing_support::wine_version().empty()) {
    EXPECT_EQ(deleted, os::code::access_denied);
    GTEST_SKIP() << testing_support::wine_follows_links;
  }
  EXPECT_EQ(deleted, os::code::ok);
  EXPECT_FALSE(tree.exists("KL_001/to_outside"));
}

// A folder renamed away after it was emptied, with another put in its place: the name
// no longer leads to what was emptied, so nothing is removed.
TEST_F(FolderHandleTest, ANameThatNoLongerLeadsToTheEmptiedFolderIsLeftAlone) {
  tree.make_dirs("m/KL_004");
  os::Folder module = open("m");
  ASSERT_NE(module, nullptr);
  auto client = module->open_folder("KL_004");
  ASSERT_TRUE(client.ok());
  std::filesystem::rename(tree / "m/KL_004", tree / "m/elsewhere");
  tree.make_dirs("m/KL_004");
  EXPECT_EQ(module->remove_folder("KL_004", *client.value()), os::code::access_denied);
  EXPECT_TRUE(tree.exists("m/KL_004"));
  EXPECT_TRUE(tree.exists("m/elsewhere"));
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
TEST_F(FolderHandleTest, AFolderAnotherProgramWorksInIsNotRemoved) {
  tree.make_dirs("m/KL_005");
  os::Folder module = open("m");
  ASSERT_NE(module, nullptr);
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
