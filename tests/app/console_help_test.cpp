// The console front end's help: asked for in any of the usual spellings, it prints the
// usage and ends with 0, and nothing else runs.
#include <gtest/gtest.h>

#include "tests/app/console_fixture.h"

namespace {

using app_testing::ConsoleTest;

TEST_F(ConsoleTest, HelpPrintsTheUsageAndDoesNothingElse) {
  const std::vector<std::vector<std::string>> requests = {
      {"--help"}, {"-h"}, {"/?"}, {"--purge", "--yes", "--help"}};
  for (const auto& request : requests) {
    const std::string output = run(request, 0);
    EXPECT_EQ(output.rfind("usage: delvoka-console", 0), 0u) << request.front() << ": " << output;
    EXPECT_NE(output.find("--help, -h, /?"), std::string::npos) << request.front();
    EXPECT_EQ(output.find("klijenata:"), std::string::npos) << "no list: " << output;
  }
  EXPECT_FALSE(tree.exists("DATA/klijenti.bck")) << "the old table was not upgraded: nothing ran";
}

}  // namespace
