// Paths reach files the way the system spells them: "\" separates, and a component
// that has no exact match finds its one case-folded twin.
#include <gtest/gtest.h>

#include "runtime/os/os.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

class PathTest : public ::testing::Test {
 protected:
  os::Platform& system = os::platform();
  TempDir tree;
};

// "\" and "/" alike, as both separate on Windows.
std::string with_slashes(std::string path) {
  // Every backslash becomes a slash, so the path that resolve returns compares with the tree's own
  // spelling whichever separator resolve uses.
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

TEST_F(PathTest, BackslashesAndMixedCaseReachTheFile) {
  // Each file is stored in upper case and opened in lower case with backslashes, so resolve must
  // give back the stored spelling, "DATA/KLIJENTI.DBF".
  tree.write("DATA/KLIJENTI.DBF", "table");
  auto opened = system.open_file(tree.path() + "\\data\\klijenti.dbf", os::Access::read, os::Share::shared,
                                 os::Disposition::open_existing);
  ASSERT_TRUE(opened.ok()) << opened.code();
  // Five bytes with no terminator: the string is built from the count read_at returns, so a short
  // read shows up as a shorter string.
  char bytes[5] = {};
  auto got = opened.value()->read_at(0, bytes, 5);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(std::string(bytes, got.value()), "table");
  EXPECT_EQ(with_slashes(system.resolve(tree.path() + "\\data\\klijenti.dbf").value()),
            with_slashes(tree / "DATA/KLIJENTI.DBF"));
}

TEST_F(PathTest, ANewFileKeepsTheSpellingItWasGiven) {
  // The folder is reached without regard to case ("data" finds "DATA"), while the created name
  // keeps "New.Txt" exactly as given.
  tree.make_dirs("DATA");
  auto created = system.open_file(tree.path() + "\\data\\New.Txt", os::Access::read_write,
                                  os::Share::exclusive, os::Disposition::create_always);
  ASSERT_TRUE(created.ok()) << created.code();
  EXPECT_TRUE(tree.exists("DATA/New.Txt"));
}

// As on Windows, 2 (file_not_found) means only the last component is missing, and 3
// (path_not_found) means a folder on the way to it is missing.
TEST_F(PathTest, MissingFileAndMissingFolderGiveTwoAndThree) {
  tree.make_dirs("DATA");
  auto open = [&](const std::string& relative) {
    return system
        .open_file(tree.path() + "\\" + relative, os::Access::read, os::Share::shared,
                   os::Disposition::open_existing)
        .code();
  };
  EXPECT_EQ(open("data\\none.dbf"), os::code::file_not_found);
  EXPECT_EQ(open("nodir\\none.dbf"), os::code::path_not_found);
  tree.write("DATA/file", "x");
  // A regular file used as a folder counts as a missing folder, not a missing file.
  EXPECT_EQ(open("data\\file\\below"), os::code::path_not_found);
}

}  // namespace

namespace {

TEST(FileIdTest, TwoSpellingsOfOneFileAgreeAndOtherFilesDiffer) {
  testing_support::TempDir tree;
  tree.write("DATA/KLIJENTI.DBF", "a");
  // The same relative name under "other" is a different file and must get a different id.
  tree.write("other/DATA/klijenti.dbf", "b");
  auto& system = os::platform();
  auto first = system.file_id(tree.path() + "\\data\\klijenti.dbf");
  auto second = system.file_id(tree / "DATA/KLIJENTI.DBF");
  auto other = system.file_id(tree.path() + "\\other\\data\\klijenti.dbf");
  ASSERT_TRUE(first.ok() && second.ok() && other.ok());
  EXPECT_EQ(first.value(), second.value());
  EXPECT_FALSE(first.value() == other.value());
  // A missing file yields file_not_found instead of an id.
  EXPECT_EQ(system.file_id(tree / "none").code(), os::code::file_not_found);
}

}  // namespace

namespace {

// An open file knows which file it reaches, in the identity a path to that file gives.
struct OpenIdCase {
  const char* name;
  // Relative to the tree and joined to it with "\"; its letter case may differ from the stored
  // names.
  const char* compared;  // spelled under the tree
  bool same;
};

class OpenFileIdTest : public ::testing::TestWithParam<OpenIdCase> {
 protected:
  TempDir tree;
};

TEST_P(OpenFileIdTest, TheOpenAndThePathAgreeOnlyForTheSameFile) {
  tree.write("DATA/klijenti.dbf", "a");
  // A second file with equal content, so only its identity, not its content, can tell the two
  // apart.
  tree.write("other/klijenti.dbf", "a");
  auto opened = os::platform().open_file(tree.path() + "\\DATA\\klijenti.dbf", os::Access::read_write,
                                         os::Share::shared, os::Disposition::open_existing);
  ASSERT_TRUE(opened.ok()) << opened.code();
  auto open_id = opened.value()->id();
  auto path_id = os::platform().file_id(tree.path() + "\\" + GetParam().compared);
  ASSERT_TRUE(open_id.ok() && path_id.ok()) << open_id.code() << " " << path_id.code();
  EXPECT_EQ(open_id.value() == path_id.value(), GetParam().same);
}

// Letter case must not change the identity, but the same name elsewhere and the file's own folder
// must.
INSTANTIATE_TEST_SUITE_P(Paths, OpenFileIdTest,
                         ::testing::Values(OpenIdCase{"ItsOwnPath", "DATA\\klijenti.dbf", true},
                                           OpenIdCase{"ItsPathInOtherLetterCase", "data\\KLIJENTI.DBF", true},
                                           OpenIdCase{"AFileOfTheSameNameElsewhere", "other\\klijenti.dbf",
                                                      false},
                                           OpenIdCase{"ItsFolder", "DATA", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
