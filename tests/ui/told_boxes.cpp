/*
 * show tells the parent about the box, then runs inside_box, so a test can raise a further error
 * from within the box before it is answered; wait shows the box once, never calls the poll
 * function and returns false.
 */
#include "tests/ui/told_boxes.h"

#include "tests/support/child.h"

namespace ui_testing {

ui::BoxAnswer ToldBoxes::show(const ui::BoxRequest& box) {
  std::string line = "box " + box.title + ": ";
  for (char c : box.text) {
    if (c != '\r') line += c == '\n' ? '|' : c;
  }
  testing_support::tell_parent(line);
  if (inside_box) inside_box(box);
  return box.kind == ui::BoxKind::yes_no ? ui::BoxAnswer::no : ui::BoxAnswer::ok;
}

bool ToldBoxes::wait(const ui::BoxRequest& box, const std::function<bool()>&) {
  show(box);
  return false;
}

}  // namespace ui_testing
