// The writer's memory stays bounded whatever a file's size: a 2 GiB file is archived in a
// second process, whose peak resident memory the system reports at its end.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "tests/support/child.h"
#include "tests/support/temp_dir.h"
#include "tests/zip/big_file.h"

namespace {

constexpr long most_kib = 64 * 1024;

CHILD_ROUTINE(archive_2_gib) {
  if (args.empty() || !zip_testing::make_sparse_file(args[0] + "/BIG.DBF", std::uint64_t{2} << 30)) return 2;
  if (!zip_testing::archive_big_file(args[0] + "/BIG.DBF", args[0] + "/big.zip").ok()) return 1;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  testing_support::tell_parent(std::to_string(usage.ru_maxrss));  // KiB on Linux
  return 0;
}

TEST(WriterMemoryTest, StaysBoundedForA2GiBFile) {
  testing_support::TempDir dir;
  testing_support::ChildProcess child(testing_support::child_command("archive_2_gib", {dir.path()}));
  const std::string peak = child.read_line(600000);
  ASSERT_EQ(child.wait(), 0);
  ASSERT_FALSE(peak.empty());
  std::printf("peak resident memory: %s KiB\n", peak.c_str());
  EXPECT_LT(std::stol(peak), most_kib);
}

}  // namespace
