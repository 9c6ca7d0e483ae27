// What the layer sees of other programs' opens: everything for root, not the programs of
// other users for a user without privileges, whatever a security module hides from both.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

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
    case os::OpenFileSight::own_process_namespace:
      testing_support::tell_parent("own process namespace");
      break;
  }
  return 0;
}

namespace {

// This test binary, copied to a folder that every user may enter: the checkout may lie
// in a folder only its owner enters (a clone in `mktemp -d`), which neither another user
// nor the unmapped user a new user namespace starts out as can pass to run the binary.
class ReachableCopy {
 public:
  ReachableCopy() {
    EXPECT_EQ(chmod(folder_.path().c_str(), 0755), 0);
    std::error_code failure;
    std::filesystem::copy_file(testing_support::self_executable(), path_, failure);
    EXPECT_FALSE(failure) << failure.message();
    EXPECT_EQ(chmod(path_.c_str(), 0755), 0);
  }

  // The child routine, run from the copy.
  std::vector<std::string> child_command(const std::string& routine,
                                         const std::vector<std::string>& args) const {
    std::vector<std::string> command = testing_support::child_command(routine, args);
    command.front() = path_;
    return command;
  }

 private:
  testing_support::TempDir folder_;
  std::string path_ = folder_ / "os_layer_test";
};

std::string sight_as(const std::vector<std::string>& user, const std::string& folder) {
  const ReachableCopy program;
  std::vector<std::string> command = user;
  for (const std::string& word : program.child_command("tell_sight", {folder})) command.push_back(word);
  testing_support::ChildProcess child(command);
  const std::string answer = child.read_line();
  child.wait();
  return answer;
}

const std::vector<std::string> as_nobody{"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup",
                                         "--clear-groups", "--"};

TEST(OpenFileSightTest, RootSeesEveryProgramAndAnUnprivilegedUserDoesNot) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
  testing_support::TempDir tree;
  ASSERT_EQ(chmod(tree.path().c_str(), 0755), 0);
  EXPECT_EQ(sight_as({}, tree.path()), "complete");
  EXPECT_EQ(sight_as(as_nobody, tree.path()), "other users hidden");
}

// A process in namespaces of its own: in its own process namespace it sees only the
// processes started in it, whatever its privileges; in its own user namespace its
// capabilities reach no process outside. Neither sees every program of the machine.
struct OwnNamespace {
  const char* name;
  std::vector<std::string> wrapper;
  const char* sight;
};

class OpenFileSightNamespaceTest : public ::testing::TestWithParam<OwnNamespace> {};

TEST_P(OpenFileSightNamespaceTest, DoesNotSeeEveryProgram) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make namespaces";
  testing_support::TempDir tree;
  ASSERT_EQ(chmod(tree.path().c_str(), 0755), 0);
  EXPECT_EQ(sight_as(GetParam().wrapper, tree.path()), GetParam().sight);
}

std::vector<std::string> with(std::vector<std::string> first, const std::vector<std::string>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

INSTANTIATE_TEST_SUITE_P(
    Namespaces, OpenFileSightNamespaceTest,
    ::testing::Values(OwnNamespace{"ProcessNamespaceAsRoot",
                                   {"/usr/bin/unshare", "--pid", "--fork", "--mount-proc", "--kill-child"},
                                   "own process namespace"},
                      OwnNamespace{"UserNamespaceWithEveryCapability",
                                   with(as_nobody, {"/usr/bin/unshare", "--user", "--map-root-user"}),
                                   "other users hidden"}),
    [](const ::testing::TestParamInfo<OwnNamespace>& info) { return info.param.name; });

}  // namespace
