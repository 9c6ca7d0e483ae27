// DIRECTORY lists entries by name without regard to case, widens by the selection
// letters and never follows a link.
#include <gtest/gtest.h>

#include "runtime/files/fileio.h"
#include "tests/support/host.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

// SetUp gives folder F a plain file, a read-only file, a hidden file, a subfolder and a link to a
// folder outside F, so each test sees every kind of entry.
class DirectoryTest : public ::testing::Test {
 protected:
  TempDir tree;

  void SetUp() override {
    tree.write("F/b.txt", "bb");
    tree.write("F/C.TXT", "c");
    tree.write("F/.hidden", "h");
    testing_support::make_hidden(tree / "F/.hidden");
    tree.write("F/Adir/inner.txt", "i");
    tree.write("outside/secret.txt", "s");
    ASSERT_TRUE(testing_support::make_link(tree / "F/link", tree / "outside"));
    testing_support::make_read_only(tree / "F/C.TXT");
  }

  std::vector<std::string> names(const std::vector<rt::DirectoryEntry>& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries) result.push_back(entry.name + ":" + entry.attributes);
    return result;
  }
};

// Sorting by name without regard to case puts b.txt at index 4, between Adir and C.TXT; its size
// is the 2 bytes SetUp wrote.
TEST_F(DirectoryTest, HrdListsHiddenFilesFoldersAndLinksInNameOrder) {
  auto entries = rt::DIRECTORY(tree.path() + "\\F\\*.*", "HRD");
  EXPECT_EQ(names(entries), (std::vector<std::string>{".:D", "..:D", ".hidden:HA", "Adir:D", "b.txt:A",
                                                      "C.TXT:RA", "link:L"}));
  ASSERT_EQ(entries.size(), 7u);
  EXPECT_EQ(entries[4].size, 2u);
  EXPECT_EQ(entries[4].time.size(), 8u);
}

TEST_F(DirectoryTest, WithoutSelectionOnlyPlainFilesAndLinks) {
  // With no selection letters the hidden file and every folder, . and .. included, are dropped,
  // but the link is still listed.
  EXPECT_EQ(names(rt::DIRECTORY(tree.path() + "\\F\\*.*")),
            (std::vector<std::string>{"b.txt:A", "C.TXT:RA", "link:L"}));
}

TEST_F(DirectoryTest, PatternsIgnoreCase) {
  // The folder is written as f although it was made as F, so the path is matched without regard to
  // case too. Each ? matches one character, which is why KL_0423 fails.
  EXPECT_EQ(names(rt::DIRECTORY(tree.path() + "\\f\\*.TXT")),
            (std::vector<std::string>{"b.txt:A", "C.TXT:RA"}));
  EXPECT_TRUE(rt::wildcard_match("*.*", "noextension"));
  EXPECT_TRUE(rt::wildcard_match("KL_0??", "kl_042"));
  EXPECT_FALSE(rt::wildcard_match("KL_0??", "KL_0423"));
}

TEST_F(DirectoryTest, NeverListsThroughALink) {
  // Listing through the link gives nothing, just as a folder that does not exist gives nothing.
  EXPECT_TRUE(rt::DIRECTORY(tree.path() + "\\F\\link\\*.*", "HRD").empty());
  EXPECT_TRUE(rt::DIRECTORY(tree.path() + "\\F\\none\\*.*", "HRD").empty());
}

TEST_F(DirectoryTest, AnEntryTheListingLeavesOutKeepsItsFolder) {
  ASSERT_EQ(rt::FERASE(tree.path() + "\\F\\b.txt"), 0);
  // With b.txt gone, .hidden, Adir, C.TXT and link still remain, so DIRREMOVE must return 145 and
  // leave F in place.
  EXPECT_EQ(rt::DIRREMOVE(tree.path() + "\\F"), 145);
}

}  // namespace
