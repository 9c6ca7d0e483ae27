// What only a POSIX data tree can hold: a FIFO the listing leaves out, two folders
// whose names differ only in case, and a tree deeper than any path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "app/delvoka.h"
#include "app/folder_removal.h"
#include "runtime/os/os.h"
#include "tests/app/app_fixture.h"
#include "tests/support/child.h"

namespace {

constexpr int deep_levels = 2000;
constexpr std::size_t long_name = 250;

// The peak of this process's resident memory so far, in KiB (VmHWM).
long peak_memory_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

}  // namespace

// Makes `folder` with deep_levels folders of long names nested in it, removes it with
// DELETEDIR and tells the parent how far the peak of its memory rose meanwhile (KiB),
// or "kept" when the tree is still there.
CHILD_ROUTINE(remove_deep_tree) {
  const std::string& top = args.at(0);
  const std::string name(long_name, 'd');
  mkdir(top.c_str(), 0777);
  int folder = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; level < deep_levels && folder >= 0; ++level) {
    mkdirat(folder, name.c_str(), 0777);
    const int inner = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(folder);
    folder = inner;
  }
  if (folder < 0) return 3;
  close(folder);
  (void)os::platform();  // takes every descriptor the system allows before the peak is reset
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const long before = peak_memory_kib();
  const bool gone = delvoka::DELETEDIR(top);
  testing_support::tell_parent(gone ? std::to_string(peak_memory_kib() - before) : "kept");
  return 0;
}

namespace {

using app_testing::DataTreeTest;
using rt::Number;

class PosixTreeRemovalTest : public DataTreeTest {
 protected:
  void SetUp() override {
    DataTreeTest::SetUp();
    for (const char* module : delvoka::module_folders) tree.make_dirs(std::string("DATA/") + module);
  }
};

TEST_F(PosixTreeRemovalTest, AFolderHoldingAFifoTheListingLeavesOutFailsWithTwoLines) {
  tree.make_dirs("DATA/QUOLA/KL_005");
  ASSERT_EQ(mkfifo((tree / "DATA/QUOLA/KL_005/pipe").c_str(), 0666), 0);
  EXPECT_FALSE(delvoka::DELVOKA("QUOLA", Number::integer(5, 4)));
  const std::string folder = client_path("QUOLA", "KL_005");
  EXPECT_EQ(activity_lines(), (std::vector<std::string>{stamped("Ne mogu obrisati direktorij:" + folder),
                                                        stamped("Nisam uspio obrisati " + folder)}));
}

TEST_F(PosixTreeRemovalTest, TwinsThatDifferOnlyInCaseAreBothLeftAlone) {
  tree.write("DATA/WEMBA/KL_007/a.txt", "upper");
  tree.write("DATA/WEMBA/kl_007/b.txt", "lower");
  EXPECT_FALSE(delvoka::DELVOKA("WEMBA", Number::integer(7, 4)));
  EXPECT_EQ(tree.read("DATA/WEMBA/KL_007/a.txt"), "upper");
  EXPECT_EQ(tree.read("DATA/WEMBA/kl_007/b.txt"), "lower");
  const std::string folder = client_path("WEMBA", "KL_007");
  EXPECT_EQ(activity_lines(), (std::vector<std::string>{stamped("Ne mogu obrisati direktorij:" + folder),
                                                        stamped("Nisam uspio obrisati " + folder)}));
}

// The walk keeps one path and one name per level, not a path per level: a tree two
// thousand levels deep with names of 250 bytes once took half a gigabyte.
TEST_F(PosixTreeRemovalTest, ADeepTreeOfLongNamesIsRemovedInLittleMemory) {
  rlimit descriptors{};
  getrlimit(RLIMIT_NOFILE, &descriptors);
  if (descriptors.rlim_max < deep_levels + 100) GTEST_SKIP() << "needs a descriptor per level";
  testing_support::ChildProcess child(testing_support::child_command("remove_deep_tree", {tree / "deep"}), {},
                                      tree.path());
  const std::string grown_kib = child.read_line(120000);
  EXPECT_EQ(child.wait(), 0);
  ASSERT_NE(grown_kib, "") << "the removal ended the process";
  ASSERT_NE(grown_kib, "kept");
  EXPECT_LT(std::stol(grown_kib), 64 * 1024) << "KiB";
  EXPECT_FALSE(tree.exists("deep"));
}

}  // namespace
