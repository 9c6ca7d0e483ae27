// Entries of a POSIX folder that no path of the system can reach, or that are no plain
// files (a FIFO, a socket, a name holding "\"), are system entries: listed only when
// asked for with S, so that a folder holding one is never taken for empty.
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

class SystemEntryTest : public ::testing::Test {
 protected:
  TempDir tree;
  int socket_fd = -1;

  void SetUp() override {
    tree.write("F/b.txt", "bb");
    tree.write("F/back\\slash", "s");
    ASSERT_EQ(mkfifo((tree / "F/fifo").c_str(), 0666), 0);
    socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string where = tree / "F/sock";
    std::strncpy(address.sun_path, where.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  void TearDown() override { close(socket_fd); }

  std::vector<std::string> names(const std::vector<rt::DirectoryEntry>& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries) result.push_back(entry.name + ":" + entry.attributes);
    return result;
  }
};

TEST_F(SystemEntryTest, ListedOnlyWhenAskedFor) {
  EXPECT_EQ(names(rt::DIRECTORY(tree.path() + "\\F\\*.*", "HRD")),
            (std::vector<std::string>{".:D", "..:D", "b.txt:A"}));
  EXPECT_EQ(names(rt::DIRECTORY(tree.path() + "\\F\\", "S")),
            (std::vector<std::string>{"b.txt:A", "back\\slash:SA", "fifo:S", "sock:S"}));
}

TEST_F(SystemEntryTest, AFolderHoldingOneIsNotEmpty) {
  ASSERT_EQ(rt::FERASE(tree.path() + "\\F\\b.txt"), 0);
  EXPECT_EQ(rt::DIRREMOVE(tree.path() + "\\F"), 145);
}

}  // namespace
