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
