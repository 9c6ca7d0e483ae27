// A client folder holding Unix links under Wine, which shows a link to a file as the
// file itself, a link to nothing not at all, and a link to a folder as a reparse point,
// and opens what every one of them points to: the client keeps its folder (two log
// lines) and every file outside the tree survives.
#include <gtest/gtest.h>

#include "app/delvoka.h"
#include "app/folder_removal.h"
#include "tests/app/app_fixture.h"
#include "tests/support/host.h"

namespace {

using app_testing::DataTreeTest;
using rt::Number;

struct UnixLink {
  const char* name;
  const char* target;  // below the tree; "outside/..." lies outside the data tree
};

void PrintTo(const UnixLink& link, std::ostream* out) { *out << link.name; }

class UnixLinkRemovalTest : public DataTreeTest, public ::testing::WithParamInterface<UnixLink> {
 protected:
  void SetUp() override {
    DataTreeTest::SetUp();
    tree.write("outside/keep.txt", "keep me");
    tree.write("outside/folder/more.txt", "keep me too");
    tree.write("DATA/MORV/KL_005/plain.txt", "p");
    if (!testing_support::make_unix_link(tree / ("DATA/MORV/KL_005/" + std::string(GetParam().name)),
                                         tree / GetParam().target))
      GTEST_SKIP() << "Unix links exist under Wine only";
  }
};

TEST_P(UnixLinkRemovalTest, TheClientKeepsItsFolderAndNothingOutsideIsTouched) {
  EXPECT_FALSE(delvoka::DELVOKA("MORV", Number::integer(5, 4)));
  EXPECT_EQ(tree.read("outside/keep.txt"), "keep me");
  EXPECT_EQ(tree.read("outside/folder/more.txt"), "keep me too");
  EXPECT_TRUE(tree.exists("DATA/MORV/KL_005"));
  const std::vector<std::string> lines = activity_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], stamped("Nisam uspio obrisati " + client_path("MORV", "KL_005")));
}

INSTANTIATE_TEST_SUITE_P(Links, UnixLinkRemovalTest,
                         ::testing::Values(UnixLink{"poveznica.txt", "outside/keep.txt"},
                                           UnixLink{"prazna_poveznica.txt", "outside/nothing.txt"},
                                           UnixLink{"mapa", "outside/folder"}),
                         [](const auto& info) {
                           const std::string name = info.param.name;
                           return name == "mapa"            ? std::string("ToAFolder")
                                  : name == "poveznica.txt" ? std::string("ToAFile")
                                                            : std::string("ToNothing");
                         });

}  // namespace
