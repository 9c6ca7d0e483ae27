// Removal of a client's folders: everything below the client folder goes, deepest
// first; a failure stops at the entry that could not go and leaves two log lines;
// nothing outside the client folder is ever touched.
#include "app/folder_removal.h"

#include <gtest/gtest.h>

#include "tests/app/app_fixture.h"
#include "tests/support/host.h"

namespace {

using app_testing::DataTreeTest;
using rt::Number;

class FolderRemovalTest : public DataTreeTest {
 protected:
  void SetUp() override {
    DataTreeTest::SetUp();
    for (const char* module : delvoka::module_folders) tree.make_dirs(std::string("DATA/") + module);
  }
};

TEST_F(FolderRemovalTest, AClientWithoutFoldersSucceedsEverywhereAndLogsNothing) {
  for (const char* module : delvoka::module_folders)
    EXPECT_TRUE(delvoka::DELVOKA(module, Number::integer(7, 4)));
  EXPECT_FALSE(tree.exists("Delvoka.log"));
}

TEST_F(FolderRemovalTest, NestedFoldersAndHiddenFilesAllGo) {
  tree.write("DATA/FIZO/KL_042/a.txt", "a");
  tree.write("DATA/FIZO/KL_042/.hidden", "h");
  tree.write("DATA/FIZO/KL_042/2015/deep/.cfg", "c");
  tree.make_dirs("DATA/FIZO/KL_042/empty");
  tree.write("DATA/FIZO/KL_043/keep.txt", "k");
  EXPECT_TRUE(delvoka::DELVOKA("FIZO", Number::integer(42, 4)));
  EXPECT_FALSE(tree.exists("DATA/FIZO/KL_042"));
  EXPECT_TRUE(tree.exists("DATA/FIZO/KL_043/keep.txt"));
  EXPECT_FALSE(tree.exists("Delvoka.log"));
}

TEST_F(FolderRemovalTest, AReadOnlyFileStopsTheRemovalThereWithTwoLines) {
  tree.write("DATA/MORV/KL_001/a/one.txt", "1");
  tree.write("DATA/MORV/KL_001/b/locked.txt", "2");
  tree.write("DATA/MORV/KL_001/b/z_later.txt", "3");
  tree.write("DATA/MORV/KL_001/c/three.txt", "4");
  testing_support::make_read_only(tree / "DATA/MORV/KL_001/b/locked.txt");

  EXPECT_FALSE(delvoka::DELVOKA("MORV", Number::integer(1, 4)));
  EXPECT_FALSE(tree.exists("DATA/MORV/KL_001/a"));
  EXPECT_TRUE(tree.exists("DATA/MORV/KL_001/b/locked.txt"));
  EXPECT_TRUE(tree.exists("DATA/MORV/KL_001/b/z_later.txt"));
  EXPECT_TRUE(tree.exists("DATA/MORV/KL_001/c/three.txt"));
  const std::string folder = client_path("MORV", "KL_001");
  EXPECT_EQ(activity_lines(),
            (std::vector<std::string>{stamped("Ne mogu obrisati datoteku:" + folder + "\\b\\locked.txt"),
                                      stamped("Nisam uspio obrisati " + folder)}));
}

struct FailingFolderCase {
  const char* name;
  const char* module;
  void (*arrange)(const testing_support::TempDir&);
};

class FailingFolderTest : public FolderRemovalTest,
                          public ::testing::WithParamInterface<FailingFolderCase> {};

TEST_P(FailingFolderTest, FailsWithTwoLinesNamingTheFolder) {
  GetParam().arrange(tree);
  EXPECT_FALSE(delvoka::DELVOKA(GetParam().module, Number::integer(5, 4)));
  const std::string folder = client_path(GetParam().module, "KL_005");
  EXPECT_EQ(activity_lines(), (std::vector<std::string>{stamped("Ne mogu obrisati direktorij:" + folder),
                                                        stamped("Nisam uspio obrisati " + folder)}));
}

INSTANTIATE_TEST_SUITE_P(Cases, FailingFolderTest,
                         ::testing::Values(FailingFolderCase{"ClientFolderIsAFile", "PELUX",
                                                             [](const testing_support::TempDir& t) {
                                                               t.write("DATA/PELUX/KL_005", "file");
                                                             }},
                                           FailingFolderCase{"ModuleFolderMissing", "NOMODULE",
                                                             [](const testing_support::TempDir&) {}}),
                         [](const ::testing::TestParamInfo<FailingFolderCase>& info) {
                           return info.param.name;
                         });

TEST_F(FolderRemovalTest, ANumberWithoutAFolderOfItsOwnTouchesNothing) {
  tree.write("DATA/TUMBRELA/KL_123/data.txt", "client 123");
  tree.write("DATA/TUMBRELA/KL_0-5/data.txt", "odd");
  EXPECT_FALSE(delvoka::DELVOKA("TUMBRELA", Number::integer(1234, 4)));
  EXPECT_FALSE(delvoka::DELVOKA("TUMBRELA", Number::integer(-5, 4)));
  EXPECT_EQ(tree.read("DATA/TUMBRELA/KL_123/data.txt"), "client 123");
  EXPECT_EQ(tree.read("DATA/TUMBRELA/KL_0-5/data.txt"), "odd");
  EXPECT_EQ(delvoka::client_folder_name(Number::integer(1234, 4)), "KL_123");
}

TEST_F(FolderRemovalTest, LinksAreRemovedAsLinksAndTheirTargetsSurvive) {
  tree.write("outside/precious.txt", "keep me");
  tree.write("outside/sub/more.txt", "keep me too");
  tree.make_dirs("DATA/HALMIR/KL_010");
  ASSERT_TRUE(testing_support::make_link(tree / "DATA/HALMIR/KL_010/to_outside", tree / "outside"));
  // A file link needs the developer mode on Windows; the folder links are enough without it.
  testing_support::make_link(tree / "DATA/HALMIR/KL_010/file_link", tree / "outside/precious.txt");
  ASSERT_TRUE(testing_support::make_link(tree / "DATA/HALMIR/KL_011", tree / "outside"));

  const bool first_gone = delvoka::DELVOKA("HALMIR", Number::integer(10, 4));
  const bool second_gone = delvoka::DELVOKA("HALMIR", Number::integer(11, 4));
  EXPECT_EQ(tree.read("outside/precious.txt"), "keep me");
  EXPECT_EQ(tree.read("outside/sub/more.txt"), "keep me too");
  if (!testing_support::wine_version().empty()) GTEST_SKIP() << testing_support::wine_follows_links;
  EXPECT_TRUE(first_gone);
  EXPECT_TRUE(second_gone);
  EXPECT_FALSE(tree.exists("DATA/HALMIR/KL_010"));
  EXPECT_FALSE(tree.exists("DATA/HALMIR/KL_011"));
}

TEST_F(FolderRemovalTest, FolderNamesMatchWithoutRegardToCase) {
  tree.write("DATA/ZORP/kl_077/x.txt", "x");
  EXPECT_TRUE(delvoka::DELVOKA("ZORP", Number::integer(77, 4)));
  EXPECT_FALSE(tree.exists("DATA/ZORP/kl_077"));
}

}  // namespace
