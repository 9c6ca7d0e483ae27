// The tool with the thirteen module folders, a known workstation and user, and one click
// on the purge button.
#pragma once

#include <string>
#include <vector>

#include "tests/app/tool_fixture.h"

namespace app_testing {

class PurgeTest : public ToolTest {
 protected:
  std::vector<std::string> rows_after;

  void SetUp() override {
    ToolTest::SetUp();
    testing_support::set_environment("COMPUTERNAME", "RACUNOVODSTVO-3");
    testing_support::set_environment("USERNAME", "ana");
    make_module_folders();
  }

  // Starts the tool, clicks the purge button once and looks at the list afterwards.
  void purge() { rows_after = run_one_purge(); }
  std::vector<std::string> header() const {
    return {stamped(std::string(41, '-')), stamped("Start"), stamped("Stanica:RACUNOVODSTVO-3"),
            stamped("Korisnik:ana")};
  }
  std::string folder(const std::string& module, const std::string& client) const {
    return client_path(module, client);
  }
};

}  // namespace app_testing
