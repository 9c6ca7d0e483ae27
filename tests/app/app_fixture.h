// A data tree in a temporary folder with the executable "beside" it, the tool's clock
// fixed, and the current directory inside the tree, as when the operator starts it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/values/settings.h"
#include "tests/support/host.h"
#include "tests/support/seams.h"
#include "tests/support/settings_reset.h"
#include "tests/support/temp_dir.h"

namespace app_testing {

class FixedClockPlatform : public testing_support::SeamPlatform {
 public:
  os::LocalDateTime now{2015, 3, 5, 14, 7, 9, 0};
  os::LocalDateTime local_now() override { return now; }
};

template <class Platform = FixedClockPlatform>
class DataTreeTestOn : public ::testing::Test {
 protected:
  testing_support::TempDir tree;
  Platform seams;
  os::ScopedPlatform use{seams};
  std::string previous_directory;

  // The name of the program file the tool believes it runs as, beside the data tree.
  virtual std::string program_name() const { return "delvoka"; }

  void SetUp() override {
    seams.executable = tree / program_name();
    previous_directory = testing_support::current_directory();
    ASSERT_TRUE(testing_support::change_directory(tree.path()));
    rt::SET(rt::set_id::date_format, rt::Value("dd.mm.yy"));
  }
  void TearDown() override {
    if (!testing_support::change_directory(previous_directory))
      ADD_FAILURE() << "cannot return to " << previous_directory;
    rt::reset_settings();
  }

  // The spelled path of a client folder, as the tool builds it.
  std::string client_path(const std::string& module, const std::string& folder) const {
    return tree.path() + "\\DATA\\" + module + "\\" + folder;
  }
  // The activity log split into lines without their TAB CR LF endings.
  std::vector<std::string> activity_lines() const {
    std::vector<std::string> lines;
    std::string log = tree.read("Delvoka.log");
    std::size_t start = 0;
    while (start < log.size()) {
      std::size_t end = log.find("\t\r\n", start);
      if (end == std::string::npos) {
        lines.push_back("UNTERMINATED:" + log.substr(start));
        break;
      }
      lines.push_back(log.substr(start, end - start));
      start = end + 3;
    }
    return lines;
  }
  static std::string stamped(const std::string& text) { return "05.03.15 14:07:09 : " + text; }
};

using DataTreeTest = DataTreeTestOn<>;

}  // namespace app_testing
