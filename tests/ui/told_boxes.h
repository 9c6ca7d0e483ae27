// Boxes shown by a child process, told to the parent test.
#pragma once

#include <functional>

#include "ui/boxes.h"

namespace ui_testing {

// Boxes that a child process tells its parent about, one line each ("box TITLE: TEXT",
// line ends written as "|"), answered OK (Yes/No boxes: No). For boxes that must be seen
// from outside, because the process ends right after them.
class ToldBoxes final : public ui::BoxResponder {
 public:
  ui::BoxAnswer show(const ui::BoxRequest& box) override;
  bool wait(const ui::BoxRequest& box, const std::function<bool()>& poll) override;
  // Runs when a box has been told (a test may raise a further error from inside it).
  std::function<void(const ui::BoxRequest&)> inside_box;
};

}  // namespace ui_testing
