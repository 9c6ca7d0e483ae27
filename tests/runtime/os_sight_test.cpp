// What the layer sees of other programs' opens: everything for root, not the programs of
// other users for a user without privileges, whatever a security module hides from both.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/os/os.h"
#include "tests/support/child.h"
#include "tests/support/temp_dir.h"

CHILD_ROUTINE(tell_sight) {
  switch (os::platform().open_file_sight(args.at(0))) {
    case os::OpenFileSight::complete:
      testing_support::tell_parent("complete");
      break;
    case os::OpenFileSight::other_users_hidden:
      testing_support::tell_parent("other users hidden");
      break;
    case os::OpenFileSight::network_file_system:
      testing_support::tell_parent("network file system");
      break;
  }
  return 0;
}

namespace {

std::string sight_as(const std::vector<std::string>& user, const std::string& folder) {
  std::vector<std::string> command = user;
  for (const std::string& word : testing_support::child_command("tell_sight", {folder}))
    command.push_back(word);
  testing_support::ChildProcess child(command);
  const std::string answer = child.read_line();
  child.wait();
  return answer;
}

TEST(SightTest, RootSeesEveryProgramAndAnUnprivilegedUserDoesNot) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
  testing_support::TempDir tree;
  ASSERT_EQ(chmod(tree.path().c_str(), 0755), 0);
  EXPECT_EQ(sight_as({}, tree.path()), "complete");
  EXPECT_EQ(sight_as({"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"},
                     tree.path()),
            "other users hidden");
}

}  // namespace
