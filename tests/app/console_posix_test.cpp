// The console front end on data trees only a file system that tells letter case apart
// can hold.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/folder_removal.h"
#include "tests/app/console_fixture.h"

namespace {

using app_testing::ConsoleTest;

// Trees where one folder of client 5 has a twin spelled in other letter case. Each
// spelling may hold the client's real data, so the purge removes nothing of client 5,
// says so in the log and ends with the status of marked clients left behind.
struct TwinTree {
  const char* name;
  void (*lay_out)(const testing_support::TempDir& tree);
  std::vector<const char*> client_5_folders;  // each must keep its file
};

class ConsoleTwinTreeTest : public ConsoleTest, public ::testing::WithParamInterface<TwinTree> {};

TEST_P(ConsoleTwinTreeTest, NothingOfTheClientIsRemoved) {
  write_client_table({{5, "Peti", true}, {6, "Sesti"}});
  for (const char* module : delvoka::module_folders)
    tree.write(std::string("DATA/") + module + "/KL_005/a", "5");
  GetParam().lay_out(tree);
  const std::string output = run({"--purge", "--yes"}, 2);
  for (const char* folder : GetParam().client_5_folders)
    EXPECT_EQ(tree.read(std::string(folder) + "/a"), "5") << folder;
  const std::string log = tree.read("Delvoka.log");
  EXPECT_NE(log.find("GRESKA! Klijent:5 Peti NIJE pobrisan"), std::string::npos) << log;
  EXPECT_NE(log.find("Ne mogu obrisati direktorij:"), std::string::npos) << log;
  EXPECT_EQ(log.find("je pobrisan"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Trees, ConsoleTwinTreeTest,
    ::testing::Values(
        // The table in data/, its own client folders beside it, and a DATA/ of its own.
        TwinTree{"DataAndDATA",
                 [](const testing_support::TempDir& tree) {
                   std::filesystem::rename(tree / "DATA", tree / "data");
                   for (const char* module : delvoka::module_folders)
                     tree.write(std::string("DATA/") + module + "/KL_005/a", "5");
                 },
                 {"data/TUMBRELA/KL_005", "data/MORV/KL_005", "data/BELTIX/KL_005", "DATA/TUMBRELA/KL_005",
                  "DATA/MORV/KL_005", "DATA/BELTIX/KL_005"}},
        TwinTree{"MORVAndmorv",
                 [](const testing_support::TempDir& tree) { tree.write("DATA/morv/KL_005/a", "5"); },
                 {"DATA/TUMBRELA/KL_005", "DATA/FIZO/KL_005", "DATA/MORV/KL_005", "DATA/morv/KL_005",
                  "DATA/BELTIX/KL_005"}},
        TwinTree{"KL_005Andkl_005",
                 [](const testing_support::TempDir& tree) { tree.write("DATA/PELUX/kl_005/a", "5"); },
                 {"DATA/TUMBRELA/KL_005", "DATA/PELUX/KL_005", "DATA/PELUX/kl_005", "DATA/BELTIX/KL_005"}}),
    [](const ::testing::TestParamInfo<TwinTree>& info) { return info.param.name; });

}  // namespace
