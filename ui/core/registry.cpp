#include "ui/core/registry.h"

#include "runtime/text/ascii.h"
#include "ui/core/misuse.h"

namespace ui::core {

bool same_name(std::string_view a, std::string_view b) { return rt::equal_ignoring_case(a, b); }

std::vector<std::unique_ptr<Window>>& windows() {
  // Never destroyed: widgets must not go after their toolkit at the end of a process.
  static auto* defined = new std::vector<std::unique_ptr<Window>>;
  return *defined;
}

Window*& window_being_defined() {
  static Window* defining = nullptr;
  return defining;
}

Window* find_window(std::string_view window) {
  for (auto& candidate : windows()) {
    if (same_name(candidate->definition.name, window)) return candidate.get();
  }
  return nullptr;
}

Control* find_control(Window& window, std::string_view control) {
  for (auto& candidate : window.controls) {
    if (same_name(candidate->name, control)) return candidate.get();
  }
  return nullptr;
}

Window* window_named(std::string_view window) {
  Window* found = find_window(window);
  if (found == nullptr) window_not_defined(window);
  return found;
}

Control* control_named(std::string_view window, std::string_view control) {
  Window* parent = window_named(window);
  if (parent == nullptr) return nullptr;
  Control* found = find_control(*parent, control);
  if (found == nullptr) control_not_defined(window, control);
  return found;
}

void release_all_windows() {
  window_being_defined() = nullptr;
  // Taken out first: a release may run events that look the windows up.
  std::vector<std::unique_ptr<Window>> released;
  released.swap(windows());
  for (auto& window : released) {
    if (window->port) window->port->release();
  }
}

}  // namespace ui::core
