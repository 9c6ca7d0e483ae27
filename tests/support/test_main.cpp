// The main of every test binary: "--child=NAME args..." runs a child routine of the
// binary as a second process; anything else runs the tests.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/child.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::strncmp(argv[1], "--child=", 8) == 0) {
    auto& routines = testing_support::child_routines();
    auto found = routines.find(argv[1] + 8);
    if (found == routines.end()) return 125;
    return found->second(std::vector<std::string>(argv + 2, argv + argc));
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
