// The console front end as the real program, copied into a data tree in a temporary
// folder and started there, talking over pipes.
#pragma once

#include <filesystem>
#include <memory>

#include "tests/app/tool_fixture.h"
#include "tests/support/child.h"
#include "tests/support/host.h"

namespace app_testing {

class ConsoleTest : public ToolTest {
 protected:
  std::string console = tree / (std::string("delvoka-console") + DELVOKA_EXE_SUFFIX);

  // This test process holds a single-instance guard of its own; it must not be the one
  // the programs under test guard.
  std::string program_name() const override { return "console-test-runner"; }

  void SetUp() override {
    ToolTest::SetUp();
    make_module_folders();
    std::filesystem::copy_file(DELVOKA_CONSOLE, console);
    write_client_table({{1, "Prvi"}, {2, "Đurđa Šimić", true}, {3, "Treći"}}, false);
  }
  std::unique_ptr<testing_support::ChildProcess> start(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), console);
    return std::make_unique<testing_support::ChildProcess>(
        arguments,
        std::vector<std::pair<std::string, std::string>>{{"LC_ALL", testing_support::console_language}},
        tree.path());
  }
  std::string run(std::vector<std::string> arguments, int expected_status = 0) {
    auto program = start(std::move(arguments));
    std::string output = program->read_all();
    EXPECT_EQ(program->wait(), expected_status) << output;
    return output;
  }
};

}  // namespace app_testing
