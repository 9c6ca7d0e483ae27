// Reads through an open file give the file's bytes as they are at the moment of the
// read: what other processes wrote or appended since the last read, and a short count
// past the end, also when another program cut the file short beneath an open.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "runtime/os/os.h"
#include "tests/support/child.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ChildProcess;
using testing_support::TempDir;

os::File open_shared(const std::string& path) {
  auto opened = os::platform().open_file(path, os::Access::read_write, os::Share::shared,
                                         os::Disposition::open_existing);
  if (!opened.ok()) return nullptr;
  return std::move(opened.value());
}

// What a read of n bytes at offset gives: the bytes, or "!" and the error code.
std::string read_text(os::FileHandle& file, std::uint64_t offset, std::size_t n) {
  std::string bytes(n, '\0');
  auto got = file.read_at(offset, bytes.data(), n);
  if (!got.ok()) return "!" + std::to_string(got.code());
  bytes.resize(got.value());
  return bytes;
}

}  // namespace

// Writes text at an offset through a shared open of the layer.
CHILD_ROUTINE(write_text_at) {
  os::File file = open_shared(args.at(0));
  if (!file) return 2;
  const std::string& text = args.at(2);
  return file->write_at(std::stoull(args.at(1)), text.data(), text.size()).ok() ? 0 : 3;
}

// Cuts the file short the way a program that ignores share modes would.
CHILD_ROUTINE(cut_file) { return truncate(args.at(0).c_str(), std::stoll(args.at(1))) == 0 ? 0 : 2; }

// Reads through the layer, then meets a bus error that no read caused.
CHILD_ROUTINE(bus_error_after_read) {
  os::File file = open_shared(args.at(0));
  if (!file || read_text(*file, 0, 4).size() != 4) return 2;
  raise(SIGBUS);
  testing_support::tell_parent("survived");
  return 0;
}

namespace {

class FileReadTest : public ::testing::Test {
 protected:
  TempDir tree;
  std::string path = tree / "t.dbf";

  void run_child(const std::string& routine, std::vector<std::string> args) {
    args.insert(args.begin(), path);
    ChildProcess child(testing_support::child_command(routine, args));
    ASSERT_EQ(child.wait(), 0) << routine;
  }
  // The file made of `size` bytes of `fill`, opened shared.
  os::File filled(std::size_t size, char fill) {
    tree.write("t.dbf", std::string(size, fill));
    return open_shared(path);
  }
};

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

TEST_F(FileReadTest, AFileCutShortBeneathAnOpenGivesShortCountsAndTheProcessLives) {
  os::File file = filled(200000, 'x');
  ASSERT_TRUE(file);
  ASSERT_EQ(read_text(*file, 150000, 3), "xxx");

  run_child("cut_file", {"100"});
  EXPECT_EQ(read_text(*file, 150000, 3), "");
  EXPECT_EQ(read_text(*file, 0, 3), "xxx");
  EXPECT_EQ(read_text(*file, 95, 10), "xxxxx");
}

TEST_F(FileReadTest, AfterCuttingTheFileItselfAnOpenReadsToTheNewEnd) {
  os::File file = filled(100000, 'y');
  ASSERT_TRUE(file);
  ASSERT_EQ(read_text(*file, 99990, 10), std::string(10, 'y'));
  ASSERT_EQ(file->truncate(50), os::code::ok);
  EXPECT_EQ(read_text(*file, 99990, 10), "");
  EXPECT_EQ(read_text(*file, 45, 10), "yyyyy");
}

TEST_F(FileReadTest, ABusErrorThatNoReadCausedStillEndsTheProcess) {
  tree.write("t.dbf", "content");
  ChildProcess child(testing_support::child_command("bus_error_after_read", {path}));
  EXPECT_EQ(child.read_line(), "");
  EXPECT_NE(child.wait(), 0);
}

}  // namespace
