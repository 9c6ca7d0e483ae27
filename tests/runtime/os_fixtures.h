// Fixtures that the layer's tests share between their platform-neutral files and the
// files of what only one platform has.
#pragma once

#include <gtest/gtest.h>

#include "runtime/os/os.h"
#include "tests/support/child.h"
#include "tests/support/temp_dir.h"

namespace os_testing {

inline constexpr std::uint64_t record_7 = 1000000007;

inline os::File open_file(const std::string& path, os::Access access = os::Access::read_write) {
  auto opened = os::platform().open_file(path, access, os::Share::shared, os::Disposition::open_existing);
  EXPECT_TRUE(opened.ok()) << opened.code();
  return std::move(opened.value());
}

class ByteLockTest : public ::testing::Test {
 protected:
  testing_support::TempDir tree;
  std::string file = tree / "t.dbf";
  void SetUp() override { tree.write("t.dbf", "tiny"); }

  // What a plain program of the platform sees at one byte: "held" or "free".
  std::string probe(std::uint64_t start) {
    testing_support::ChildProcess plain({PLAIN_PROBE, "probe", file, std::to_string(start), "1"});
    return plain.read_line();
  }
};

// What a read of n bytes at offset gives: the bytes, or "!" and the error code.
inline std::string read_text(os::FileHandle& file, std::uint64_t offset, std::size_t n) {
  std::string bytes(n, '\0');
  auto got = file.read_at(offset, bytes.data(), n);
  if (!got.ok()) return "!" + std::to_string(got.code());
  bytes.resize(got.value());
  return bytes;
}

// A table-sized file read through a shared open, and a second process that changes it.
class FileReadTest : public ::testing::Test {
 protected:
  testing_support::TempDir tree;
  std::string path = tree / "t.dbf";

  void run_child(const std::string& routine, std::vector<std::string> args) {
    args.insert(args.begin(), path);
    testing_support::ChildProcess child(testing_support::child_command(routine, args));
    ASSERT_EQ(child.wait(), 0) << routine;
  }
  // The file made of `size` bytes of `fill`, opened shared.
  os::File filled(std::size_t size, char fill) {
    tree.write("t.dbf", std::string(size, fill));
    return open_file(path);
  }
};

class FileCopyTest : public ::testing::Test {
 protected:
  testing_support::TempDir tree;
  void SetUp() override {
    tree.write("DATA/klijenti1.dbf", "new table");
    tree.write("DATA/klijenti.dbf", "old");
  }
  os::WinCode copy(const std::string& source, const std::string& target) {
    return os::platform().copy_file(tree.path() + "\\" + source, tree.path() + "\\" + target);
  }
};

}  // namespace os_testing
