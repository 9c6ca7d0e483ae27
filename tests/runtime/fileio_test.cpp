// The file primitives report through their results and the file error code.
#include "runtime/files/fileio.h"

#include <gtest/gtest.h>

#include "tests/support/child.h"
#include "tests/support/host.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ChildProcess;
using testing_support::TempDir;

// at() joins paths with a backslash, the way the program spells them, so each primitive gets a
// backslash path even where the host separator is '/'.
class FilePrimitiveTest : public ::testing::Test {
 protected:
  TempDir tree;
  std::string at(const std::string& relative) { return tree.path() + "\\" + relative; }
};

// Erasing a read-only file gives -1 and FERROR 5 and leaves the file in place; the test name says
// this holds even when running as root.
TEST_F(FilePrimitiveTest, FeraseOfAFileWithoutWritePermissionFailsWithFiveEvenForRoot) {
  tree.write("KL_001/locked.txt", "keep");
  testing_support::make_read_only(tree / "KL_001/locked.txt");
  EXPECT_EQ(rt::FERASE(at("KL_001\\locked.txt")), -1);
  EXPECT_EQ(rt::FERROR(), 5);
  EXPECT_TRUE(tree.exists("KL_001/locked.txt"));
}

TEST_F(FilePrimitiveTest, FeraseOfAFileAnotherProcessHoldsOpenFailsWith32) {
  tree.write("busy.txt", "x");
  ChildProcess plain({PLAIN_PROBE, "hold", tree / "busy.txt"});
  // The child answers "ready" only once it holds the file, so the erase below runs against a held
  // file.
  ASSERT_EQ(plain.read_line(), "ready");
  EXPECT_EQ(rt::FERASE(at("busy.txt")), -1);
  EXPECT_EQ(rt::FERROR(), 32);
  // Closing the child's input lets it release the file and end; once it has ended, the same erase
  // succeeds and returns 0.
  plain.close_input();
  plain.wait();
  EXPECT_EQ(rt::FERASE(at("busy.txt")), 0);
  EXPECT_FALSE(tree.exists("busy.txt"));
}

TEST_F(FilePrimitiveTest, FeraseOfMissingEntries) {
  EXPECT_EQ(rt::FERASE(at("none.txt")), -1);
  // A missing file gives 2, while a missing folder on the path gives 3.
  EXPECT_EQ(rt::FERROR(), 2);
  EXPECT_EQ(rt::FERASE(at("nodir\\none.txt")), -1);
  EXPECT_EQ(rt::FERROR(), 3);
}

// DIRREMOVE returns the code itself rather than -1: 2 for a missing entry, 3 for a missing parent,
// 145 for a non-empty folder, 267 for a file, and 0 once removed. Names are matched without regard
// to case.
TEST_F(FilePrimitiveTest, DirremoveCodes) {
  tree.make_dirs("MODULE/KL_001");
  tree.write("MODULE/KL_002/file.txt", "x");
  tree.write("MODULE/KL_003", "a file");
  EXPECT_EQ(rt::DIRREMOVE(at("MODULE\\KL_009")), 2);
  EXPECT_EQ(rt::DIRREMOVE(at("NOMODULE\\KL_009")), 3);
  EXPECT_EQ(rt::DIRREMOVE(at("MODULE\\KL_002")), 145);
  EXPECT_EQ(rt::DIRREMOVE(at("MODULE\\KL_003")), 267);
  EXPECT_EQ(rt::DIRREMOVE(at("module\\kl_001")), 0);
  EXPECT_FALSE(tree.exists("MODULE/KL_001"));
}

TEST_F(FilePrimitiveTest, DirremoveRemovesALinkToAFolderAsALink) {
  tree.write("outside/keep.txt", "x");
  tree.make_dirs("MODULE");
  ASSERT_TRUE(testing_support::make_link(tree / "MODULE/KL_004", tree / "outside"));
  const int removed = rt::DIRREMOVE(at("MODULE\\KL_004"));
  // The link's target folder and its content survive whatever happened to the link; under Wine the
  // test stops after this check.
  EXPECT_EQ(tree.read("outside/keep.txt"), "x");
  if (!testing_support::wine_version().empty()) GTEST_SKIP() << testing_support::wine_follows_links;
  EXPECT_EQ(removed, 0);
  EXPECT_FALSE(tree.exists("MODULE/KL_004"));
}

// FCREATE empties an existing file but returns -1 for a hidden one and leaves its content.
TEST_F(FilePrimitiveTest, FcreateEmptiesButRefusesAHiddenFile) {
  tree.write("Delvoka.log", "old lines");
  tree.write(".hidden.log", "kept");
  testing_support::make_hidden(tree / ".hidden.log");
  int handle = rt::FCREATE(at("Delvoka.log"));
  ASSERT_GT(handle, 0);
  EXPECT_TRUE(rt::FCLOSE(handle));
  EXPECT_EQ(tree.read("Delvoka.log"), "");
  EXPECT_EQ(rt::FCREATE(at(".hidden.log")), -1);
  EXPECT_EQ(tree.read(".hidden.log"), "kept");
}

TEST_F(FilePrimitiveTest, FopenSeekAndWriteAppend) {
  EXPECT_EQ(rt::FOPEN(at("missing.log"), 65), -1);
  EXPECT_EQ(rt::FERROR(), 2);
  tree.write("a.log", "12345");
  int handle = rt::FOPEN(at("a.log"), 65);
  ASSERT_GT(handle, 0);
  // Origin 2 seeks from the end, and the result is the new offset: 5 for "12345".
  EXPECT_EQ(rt::FSEEK(handle, 0, 2), 5);
  // FWRITE writes at most the count given: 3 of "abcdef" writes "abc", and a count of 10 with "XY"
  // still writes only its 2 bytes.
  EXPECT_EQ(rt::FWRITE(handle, "abcdef", 3), 3);
  EXPECT_EQ(rt::FWRITE(handle, "XY", 10), 2);
  EXPECT_TRUE(rt::FCLOSE(handle));
  // Closing the same handle a second time returns false.
  EXPECT_FALSE(rt::FCLOSE(handle));
  EXPECT_EQ(tree.read("a.log"), "12345abcXY");
}

TEST_F(FilePrimitiveTest, FopenWithSharingLetsAnotherWriterIn) {
  tree.write("a.log", "");
  int first = rt::FOPEN(at("a.log"), 65);
  int second = rt::FOPEN(at("a.log"), 65);
  EXPECT_GT(first, 0);
  EXPECT_GT(second, 0);
  // Two opens in mode 65 coexist, but an open in mode 0x12 is refused with 32 while they are held.
  EXPECT_EQ(rt::FOPEN(at("a.log"), 0x12), -1);
  EXPECT_EQ(rt::FERROR(), 32);
  rt::FCLOSE(first);
  rt::FCLOSE(second);
}

// FILE matches names without regard to case and accepts wildcards, but finds no hidden file, no
// folder and no missing name.
TEST_F(FilePrimitiveTest, FileSeesOnlyPlainVisibleFiles) {
  tree.write("Delvoka.log", "x");
  tree.write(".hidden", "x");
  testing_support::make_hidden(tree / ".hidden");
  tree.make_dirs("folder");
  EXPECT_TRUE(rt::FILE(at("delvoka.LOG")));
  EXPECT_TRUE(rt::FILE(at("*.log")));
  EXPECT_FALSE(rt::FILE(at(".hidden")));
  EXPECT_FALSE(rt::FILE(at("folder")));
  EXPECT_FALSE(rt::FILE(at("none")));
}

TEST_F(FilePrimitiveTest, ABareNameIsLookedForInTheCurrentDirectory) {
  tree.write("here.log", "x");
  const std::string previous = testing_support::current_directory();
  // A bare name is resolved against the current directory; the previous directory is restored
  // afterwards so later tests are unaffected.
  ASSERT_TRUE(testing_support::change_directory(tree.path()));
  EXPECT_TRUE(rt::FILE("HERE.log"));
  EXPECT_FALSE(rt::FILE("there.log"));
  ASSERT_TRUE(testing_support::change_directory(previous));
}

}  // namespace

namespace {

// When FCREATE is refused with 32 because another process holds the file, the content is not
// emptied.
TEST(FcreateRefusalTest, ARefusedFcreateLeavesTheFileAsItWas) {
  testing_support::TempDir tree;
  tree.write("Delvoka.log", "lines");
  testing_support::ChildProcess plain({PLAIN_PROBE, "hold", tree / "Delvoka.log"});
  ASSERT_EQ(plain.read_line(), "ready");
  EXPECT_EQ(rt::FCREATE(tree / "Delvoka.log"), -1);
  EXPECT_EQ(rt::FERROR(), 32);
  EXPECT_EQ(tree.read("Delvoka.log"), "lines");
}

}  // namespace
