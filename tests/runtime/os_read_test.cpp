// Reads through an open file give the file's bytes as they are at the moment of the
// read: what other processes wrote or appended since the last read, and a short count
// past the end once the open cut the file itself.
#include <gtest/gtest.h>

#include <string>

#include "tests/runtime/os_fixtures.h"

using os_testing::FileReadTest;
using os_testing::read_text;

// Writes text at an offset through a shared open of the layer.
CHILD_ROUTINE(write_text_at) {
  os::File file = os_testing::open_file(args.at(0));
  if (!file) return 2;
  const std::string& text = args.at(2);
  return file->write_at(std::stoull(args.at(1)), text.data(), text.size()).ok() ? 0 : 3;
}

// Opens the file exclusively, as a pack does, and cuts it.
CHILD_ROUTINE(cut_exclusively) {
  auto opened = os::platform().open_file(args.at(0), os::Access::read_write, os::Share::exclusive,
                                         os::Disposition::open_existing);
  if (!opened.ok()) return 2;
  return opened.value()->truncate(std::stoull(args.at(1))) == os::code::ok ? 0 : 3;
}

namespace {

TEST_F(FileReadTest, ReadsSeeWhatAnotherProcessWroteOrAppendedSinceTheLastRead) {
  os::File file = filled(1000, '.');
  ASSERT_TRUE(file);
  EXPECT_EQ(read_text(*file, 10, 5), ".....");

  run_child("write_text_at", {"10", "WRITE"});
  EXPECT_EQ(read_text(*file, 10, 5), "WRITE");

  // Appends just past the end, and far past the room an open may have set aside.
  run_child("write_text_at", {"1000", "NEXT"});
  EXPECT_EQ(read_text(*file, 998, 10), "..NEXT");
  run_child("write_text_at", {"3000000", "FAR"});
  EXPECT_EQ(read_text(*file, 3000000, 3), "FAR");
  EXPECT_EQ(read_text(*file, 1004, 4), std::string(4, '\0'));
}

TEST_F(FileReadTest, AfterAFarAppendAReadNearTheOldEndLeavesTheFarEndReadable) {
  os::File file = filled(1000, '.');
  ASSERT_TRUE(file);
  ASSERT_EQ(read_text(*file, 0, 5), ".....");
  run_child("write_text_at", {"2000000", "MIDDLE"});
  run_child("write_text_at", {"3000000", "FAR"});
  // First a read just past the old end, then reads far beyond any room set aside at
  // the first read.
  EXPECT_EQ(read_text(*file, 998, 4), std::string("..") + std::string(2, '\0'));
  EXPECT_EQ(read_text(*file, 2000000, 6), "MIDDLE");
  EXPECT_EQ(read_text(*file, 3000000, 3), "FAR");
}

TEST_F(FileReadTest, AfterCuttingTheFileItselfAnOpenReadsToTheNewEndAndGrowsItAgain) {
  os::File file = filled(100000, 'y');
  ASSERT_TRUE(file);
  ASSERT_EQ(read_text(*file, 99990, 10), std::string(10, 'y'));
  ASSERT_EQ(file->truncate(50), os::code::ok);
  EXPECT_EQ(read_text(*file, 99990, 10), "");
  EXPECT_EQ(read_text(*file, 45, 10), "yyyyy");
  ASSERT_TRUE(file->write_at(50, "zz", 2).ok());
  EXPECT_EQ(read_text(*file, 48, 10), "yyzz");
}

// The pack: the tool reads the table through a shared open, closes it, and opens it
// exclusively to cut it. Nothing the reads left behind may stand in the way.
TEST_F(FileReadTest, OnceTheOpenThatReadIsClosedAnExclusiveOpenCutsTheFile) {
  os::File file = filled(100000, 'p');
  ASSERT_TRUE(file);
  ASSERT_EQ(read_text(*file, 99000, 4), "pppp");
  file.reset();
  run_child("cut_exclusively", {"100"});
  EXPECT_EQ(tree.read("t.dbf"), std::string(100, 'p'));
}

}  // namespace
