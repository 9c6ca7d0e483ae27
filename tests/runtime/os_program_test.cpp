// Programs the layer runs (the file server's status tool): nothing of this process's
// environment reaches them, and one that fails, hangs or floods is cut off.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>

#include "runtime/os/posix/program.h"

namespace {

using os::posix::run_program;
using namespace std::chrono_literals;

TEST(ProgramTest, SeesOnlyItsFixedEnvironment) {
  // Set before the call and cleared right after it, before any assertion can return early; env
  // must then print only the two fixed variables, so run_program passes a whole environment of its
  // own rather than adding to this one.
  setenv("LD_PRELOAD", "/nonexistent/library.so", 1);
  auto seen = run_program({"/usr/bin/env"}, 10s, 4096);
  unsetenv("LD_PRELOAD");
  ASSERT_TRUE(seen.ok()) << seen.code();
  EXPECT_EQ(seen.value(), "PATH=/usr/sbin:/usr/bin:/sbin:/bin\nLC_ALL=C\n");
}

struct Outcome {
  const char* name;
  std::vector<std::string> argv;
  os::WinCode code;
};

class ProgramFailureTest : public ::testing::TestWithParam<Outcome> {};

TEST_P(ProgramFailureTest, EndsInItsCode) {
  // Each case gets half a second and a 1 MiB output cap.
  EXPECT_EQ(run_program(GetParam().argv, 500ms, 1 << 20).code(), GetParam().code);
}

// Closing its output does not count as finishing, since the wait runs until the process exits, so
// SlowAfterItsOutput still times out; yes never stops writing and runs past the cap.
INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramFailureTest,
    ::testing::Values(Outcome{"Missing", {"/nonexistent/smbstatus"}, os::code::file_not_found},
                      Outcome{"NotAnAbsolutePath", {"env"}, os::code::invalid_parameter},
                      Outcome{"EndsWithAFailure", {"/bin/false"}, os::code::gen_failure},
                      Outcome{"KilledBySignal", {"/bin/sh", "-c", "kill -9 $$"}, os::code::gen_failure},
                      Outcome{"TooSlow", {"/bin/sleep", "30"}, os::code::timeout},
                      Outcome{
                          "SlowAfterItsOutput", {"/bin/sh", "-c", "exec >&-; sleep 30"}, os::code::timeout},
                      Outcome{"WritesTooMuch", {"/usr/bin/yes"}, os::code::not_enough_memory}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
