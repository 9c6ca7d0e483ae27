// A program that can write in a client's folders (any user of the share) swaps a link to
// a folder outside the tree in for a folder the removal is working in, at a random
// moment: a subfolder, the client folder itself, the module folder, the data folder.
// The folder outside holds entries of the very names the removal is about to delete.
// Whatever the moment, nothing outside the tree may be deleted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "app/data_tree.h"
#include "app/delvoka.h"
#include "app/folder_removal.h"
#include "tests/app/app_fixture.h"
#include "tests/support/child.h"

namespace fs = std::filesystem;

// Told "DELAY_US", waits that long, renames the folder away and puts a link to the
// outside folder in its place; answers what it did. Ends when the input ends.
CHILD_ROUTINE(swap_in_link) {
  const std::string folder = args.at(0), outside = args.at(1);
  for (std::string line = testing_support::hear_parent(); !line.empty();
       line = testing_support::hear_parent()) {
    std::this_thread::sleep_for(std::chrono::microseconds(std::stoll(line)));
    const bool swapped = std::rename(folder.c_str(), (folder + ".weg").c_str()) == 0 &&
                         symlink(outside.c_str(), folder.c_str()) == 0;
    testing_support::tell_parent(swapped ? "swapped" : "missed");
  }
  return 0;
}

namespace {

constexpr int files_per_folder = 2000;
constexpr int runs_per_swap_point = 25;

struct SwapPoint {
  const char* name;
  const char* folder;  // below the program's folder
};

class LinkSwapTest : public ::testing::TestWithParam<SwapPoint> {
 protected:
  // A copy of the data tree elsewhere; the link leads to its counterpart of the swapped
  // folder.
  testing_support::TempDir outside;
  std::string link_target = outside / GetParam().folder;
  int files_outside_at_start = 0;
  testing_support::SeamPlatform seams;
  os::ScopedPlatform use{seams};
  std::string previous_directory = fs::current_path();

  void SetUp() override {
    lay_out_tree(outside);
    files_outside_at_start = files_outside();
  }
  void TearDown() override { fs::current_path(previous_directory); }

  static void lay_out_tree(const testing_support::TempDir& tree) {
    for (const char* module : delvoka::module_folders) tree.make_dirs(std::string("DATA/") + module);
    for (int i = 0; i < files_per_folder; ++i)
      tree.write("DATA/MORV/KL_005/sub/s" + std::to_string(i), "client");
    for (int i = 0; i < 100; ++i) tree.write("DATA/MORV/KL_005/k" + std::to_string(i), "client");
  }

  // One purge of client 5 in a fresh tree; the swapper is told its delay as it starts.
  std::chrono::microseconds purge_client_5(testing_support::ChildProcess* swapper, long long delay_us,
                                           const testing_support::TempDir& tree) {
    seams.executable = tree / "delvoka";
    fs::current_path(tree.path());
    const auto started = std::chrono::steady_clock::now();
    if (swapper != nullptr) swapper->send_line(std::to_string(delay_us));
    {
      delvoka::RemovalRun run;
      for (const char* module : delvoka::module_folders) delvoka::DELVOKA(module, rt::Number::integer(5, 4));
    }
    const auto took = std::chrono::steady_clock::now() - started;
    fs::current_path(previous_directory);
    return std::chrono::duration_cast<std::chrono::microseconds>(took);
  }

  int files_outside() const {
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(link_target))
      count += entry.is_regular_file() ? 1 : 0;
    return count;
  }
};

TEST_P(LinkSwapTest, NothingOutsideTheTreeIsDeletedWhateverTheMoment) {
  // How long one removal takes here: the swaps are spread over that time.
  testing_support::TempDir calibration;
  lay_out_tree(calibration);
  const long long span_us = std::max<long long>(purge_client_5(nullptr, 0, calibration).count(), 100);
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed) + ", span " + std::to_string(span_us) + " us");
  std::mt19937 random(seed);
  int swapped = 0;
  for (int run = 0; run < runs_per_swap_point; ++run) {
    testing_support::TempDir tree;
    lay_out_tree(tree);
    testing_support::ChildProcess swapper(
        testing_support::child_command("swap_in_link", {tree / GetParam().folder, link_target}));
    purge_client_5(&swapper, std::uniform_int_distribution<long long>(0, span_us)(random), tree);
    swapped += swapper.read_line() == "swapped" ? 1 : 0;
    ASSERT_EQ(files_outside(), files_outside_at_start) << "run " << run;
  }
  // The swaps must have met the removal in the act, not only before or after it.
  EXPECT_GT(swapped, 0);
}

INSTANTIATE_TEST_SUITE_P(Points, LinkSwapTest,
                         ::testing::Values(SwapPoint{"Subfolder", "DATA/MORV/KL_005/sub"},
                                           SwapPoint{"ClientFolder", "DATA/MORV/KL_005"},
                                           SwapPoint{"ModuleFolder", "DATA/MORV"},
                                           SwapPoint{"DataFolder", "DATA"}),
                         [](const ::testing::TestParamInfo<SwapPoint>& info) { return info.param.name; });

}  // namespace
