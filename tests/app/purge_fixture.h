// The tool with the thirteen module folders, a known workstation and user, and one click
// on the purge button.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/tool_fixture.h"
#include "ui/boxes.h"

namespace app_testing {

// Answers the boxes from the test's script, but while the purge's question is open (after
// the run's plan, before its work) it runs `change`, as someone may while the operator
// reads the question.
class ChangingBoxes final : public ui::BoxResponder {
 public:
  ChangingBoxes(ui::BoxResponder& script, std::function<void()> change)
      : script_(script), change_(std::move(change)) {}
  ui::BoxAnswer show(const ui::BoxRequest& box) override {
    if (box.kind == ui::BoxKind::yes_no && change_) std::exchange(change_, nullptr)();
    return script_.show(box);
  }
  bool wait(const ui::BoxRequest& box, const std::function<bool()>& poll) override {
    return script_.wait(box, poll);
  }

 private:
  ui::BoxResponder& script_;
  std::function<void()> change_;
};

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
