// A platform for tests: the executable's path can be placed in a temporary data tree,
// and the end of the process becomes an exception the test can catch.
#pragma once

#include <string>

#include "runtime/os/os.h"

namespace testing_support {

struct ProcessEnded {
  int status;
};

class SeamPlatform : public os::PlatformWrapper {
 public:
  SeamPlatform() : os::PlatformWrapper(os::native_platform()) {}
  std::string executable = std::string();

  std::string executable_path() override {
    return executable.empty() ? target().executable_path() : executable;
  }
  [[noreturn]] void exit_process(int status) override { throw ProcessEnded{status}; }
};

}  // namespace testing_support
