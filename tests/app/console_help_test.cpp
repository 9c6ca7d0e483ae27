// The console front end's help and version: asked for in any of the usual spellings, it
// prints the usage (or "delvoka" and the project's version) and ends with 0, and nothing
// else runs.
#include <gtest/gtest.h>

#include <algorithm>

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

TEST_F(ConsoleTest, VersionPrintsTheProjectVersionAndDoesNothingElse) {
  const std::vector<std::vector<std::string>> requests = {{"--version"},
                                                          {"--list", "--version"},
                                                          {"--version", "--purge", "--yes"},
                                                          {"--toggle", "2", "--version"}};
  for (const auto& request : requests) {
    std::string output = run(request, 0);
    std::erase(output, '\r');  // the Windows console's line ends
    EXPECT_EQ(output, std::string("delvoka ") + DELVOKA_PROJECT_VERSION + "\n") << request.front();
  }
  EXPECT_FALSE(tree.exists("DATA/klijenti.bck")) << "the old table was not upgraded: nothing ran";
}

TEST_F(ConsoleTest, HelpWinsOverVersionAndNamesIt) {
  const std::string output = run({"--version", "--help"}, 0);
  EXPECT_EQ(output.rfind("usage: delvoka-console", 0), 0u) << output;
  EXPECT_NE(output.find("--version"), std::string::npos) << output;
}

}  // namespace
