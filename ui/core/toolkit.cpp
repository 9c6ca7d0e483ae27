/*
 * Keeps the toolkit in force and the front responder in function-local statics, putting the
 * in-memory toolkit in force on first use when none was installed. Installing a toolkit releases
 * every window before the move-assignment destroys the old toolkit.
 */
#include "ui/core/toolkit.h"

#include "runtime/error/errorsys.h"
#include "ui/core/registry.h"
#include "ui/memory/memory_toolkit_impl.h"

namespace ui::core {

namespace {

std::unique_ptr<Toolkit>& installed_toolkit() {
  // Never destroyed, like the windows it made.
  static auto* installed = new std::unique_ptr<Toolkit>;
  return *installed;
}

BoxResponder*& front_responder() {
  static BoxResponder* front = nullptr;
  return front;
}

void put_in_force(std::unique_ptr<Toolkit> toolkit) {
  rt::set_toolkit_name(toolkit->name());
  installed_toolkit() = std::move(toolkit);
}

}  // namespace

void install_toolkit(std::unique_ptr<Toolkit> replacement) {
  release_all_windows();
  put_in_force(std::move(replacement));
}

Toolkit& toolkit() {
  if (!installed_toolkit()) put_in_force(memory::make_toolkit(memory::Options{}));
  return *installed_toolkit();
}

BoxResponder& boxes() {
  if (front_responder() != nullptr) return *front_responder();
  return toolkit().own_boxes();
}

}  // namespace ui::core

namespace ui {

// Returns the responder it replaces, so a caller can restore it; nullptr brings back the toolkit's
// own boxes.
BoxResponder* install_box_responder(BoxResponder* responder) {
  BoxResponder* previous = core::front_responder();
  core::front_responder() = responder;
  return previous;
}

}  // namespace ui
