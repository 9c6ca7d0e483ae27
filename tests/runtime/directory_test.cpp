// DIRECTORY lists entries by name without regard to case, widens by the selection
// letters, never follows a link, and leaves out what no path of the system can reach.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "runtime/files/fileio.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

class DirectoryTest : public ::testing::Test {
 protected:
  TempDir tree;
  int socket_fd = -1;

  void SetUp() override {
    tree.write("F/b.txt", "bb");
    tree.write("F/C.TXT", "c");
    tree.write("F/.hidden", "h");
    tree.write("F/Adir/inner.txt", "i");
    tree.write("F/back\\slash", "s");
    tree.write("outside/secret.txt", "s");
    ASSERT_EQ(symlink((tree / "outside").c_str(), (tree / "F/link").c_str()), 0);
    ASSERT_EQ(mkfifo((tree / "F/fifo").c_str(), 0666), 0);
    socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string where = tree / "F/sock";
    std::strncpy(address.sun_path, where.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    chmod((tree / "F/C.TXT").c_str(), 0444);
  }
  void TearDown() override { close(socket_fd); }

  std::vector<std::string> names(const std::vector<rt::DirectoryEntry>& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries) result.push_back(entry.name + ":" + entry.attributes);
    return result;
  }
};

TEST_F(DirectoryTest, HrdListsHiddenFilesFoldersAndLinksInNameOrder) {
  auto entries = rt::DIRECTORY(tree.path() + "\\F\\*.*", "HRD");
  EXPECT_EQ(names(entries), (std::vector<std::string>{".:D", "..:D", ".hidden:HA", "Adir:D", "b.txt:A",
                                                      "C.TXT:RA", "link:L"}));
  EXPECT_EQ(entries[4].size, 2u);
  EXPECT_EQ(entries[4].time.size(), 8u);
}

TEST_F(DirectoryTest, WithoutSelectionOnlyPlainFilesAndLinks) {
  EXPECT_EQ(names(rt::DIRECTORY(tree.path() + "\\F\\*.*")),
            (std::vector<std::string>{"b.txt:A", "C.TXT:RA", "link:L"}));
  EXPECT_EQ(names(rt::DIRECTORY(tree.path() + "\\F\\", "S")).size(), 6u);
}

TEST_F(DirectoryTest, PatternsIgnoreCase) {
  EXPECT_EQ(names(rt::DIRECTORY(tree.path() + "\\f\\*.TXT")),
            (std::vector<std::string>{"b.txt:A", "C.TXT:RA"}));
  EXPECT_TRUE(rt::wildcard_match("*.*", "noextension"));
  EXPECT_TRUE(rt::wildcard_match("KL_0??", "kl_042"));
  EXPECT_FALSE(rt::wildcard_match("KL_0??", "KL_0423"));
}

TEST_F(DirectoryTest, NeverListsThroughALink) {
  EXPECT_TRUE(rt::DIRECTORY(tree.path() + "\\F\\link\\*.*", "HRD").empty());
  EXPECT_TRUE(rt::DIRECTORY(tree.path() + "\\F\\none\\*.*", "HRD").empty());
}

TEST_F(DirectoryTest, AnEntryTheListingLeavesOutKeepsItsFolder) {
  ASSERT_EQ(rt::FERASE(tree.path() + "\\F\\b.txt"), 0);
  EXPECT_EQ(rt::DIRREMOVE(tree.path() + "\\F"), 145);
}

}  // namespace
