// The console's dry run: the plan a purge would follow, printed, and the data tree left
// as it was, to the byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/app/console_fixture.h"
#include "tests/support/host.h"

namespace {

using app_testing::ConsoleTest;
using testing_support::piped_text;
using testing_support::TempDir;

// Every name in the tree with its bytes (a folder as "<folder>").
std::map<std::string, std::string> every_name_and_byte(const TempDir& tree) {
  std::map<std::string, std::string> all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.path())) {
    const std::string name = std::filesystem::relative(entry.path(), tree.path()).generic_string();
    all[name] = entry.is_directory() ? "<folder>" : tree.read(name);
  }
  return all;
}

struct DryRunTree {
  const char* name;
  void (*lay_out)(const TempDir& tree);
  int status;
  const char* tail;  // of client 2's line after its name and counts, "\\" for the tree's path
};

void PrintTo(const DryRunTree& tree, std::ostream* out) { *out << tree.name; }

class ConsoleDryRunTest : public ConsoleTest, public ::testing::WithParamInterface<DryRunTree> {};

TEST_P(ConsoleDryRunTest, PrintsThePlanAndChangesNothing) {
  run({"--toggle", "2"});  // the upgrade of the old table happens here, not in the dry run
  tree.write("DATA/NORELT/KL_002/spis.txt", "2");
  tree.write("DATA/MORV/KL_002/a/b.txt", "bb");
  GetParam().lay_out(tree);
  const auto before = every_name_and_byte(tree);
  const std::string output = run({"--purge", "--dry-run"}, GetParam().status);
  EXPECT_EQ(every_name_and_byte(tree), before);
  std::string tail = GetParam().tail;
  if (tail.starts_with("\\")) tail = tree.path() + tail;
  EXPECT_NE(output.find(piped_text("2  Đurđa Šimić  3  2  3  " + tail + "\n")), std::string::npos) << output;
  EXPECT_EQ(output.find("Nastaviti s brisanjem?"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Trees, ConsoleDryRunTest,
    ::testing::Values(DryRunTree{"EveryMarkedClientCanGo", [](const TempDir&) {}, 0, "-"},
                      DryRunTree{"AReadOnlyFileWouldKeepAClient",
                                 [](const TempDir& tree) {
                                   testing_support::make_read_only(tree / "DATA/MORV/KL_002/a/b.txt");
                                 },
                                 2, "\\DATA\\MORV\\KL_002\\a\\b.txt - samo za čitanje"}),
    [](const ::testing::TestParamInfo<DryRunTree>& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, ADryRunWithoutAPurgeIsRefused) {
  for (const std::vector<std::string>& request :
       {std::vector<std::string>{"--dry-run"}, {"--list", "--dry-run"}, {"--purge", "--yes", "--dry-run"}})
    run(request, 64);
  EXPECT_FALSE(tree.exists("DATA/klijenti.bck")) << "nothing ran";
}

}  // namespace
