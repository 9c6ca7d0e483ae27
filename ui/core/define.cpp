// The definition operations: each adds a window or control to the registry and has
// the toolkit create its widget.
#include "ui/core/misuse.h"
#include "ui/core/registry.h"
#include "ui/ui.h"

namespace ui {

namespace {

// The window that a control definition adds to, or nullptr after the misuse report.
core::Window* window_for(const std::string& control) {
  // Controls may only be defined between DEFINEWINDOW and ENDWINDOW; window_being_defined holds
  // that window for the whole stretch.
  core::Window* window = core::window_being_defined();
  if (window == nullptr) {
    core::raise_misuse("Control: " + control + " is defined outside a window definition.");
    // raise_misuse returns when the handler returns, so the callers check for nullptr and define
    // nothing.
    return nullptr;
  }
  // Names are compared ignoring case, so "OK" and "Ok" in one window collide.
  if (core::find_control(*window, control) != nullptr) {
    core::raise_misuse("Control: " + control + " Of " + window->definition.name + " is already defined.");
    return nullptr;
  }
  return window;
}

// The returned reference stays valid because the controls vector holds unique_ptrs: later
// push_backs move the pointers, not the controls. The window name stamped here is what
// control_text puts in messages.
template <class ControlType>
ControlType& adopt(core::Window& window, std::unique_ptr<ControlType> control) {
  ControlType& adopted = *control;
  adopted.window = window.definition.name;
  window.controls.push_back(std::move(control));
  return adopted;
}

}  // namespace

void DEFINEWINDOW(const WindowDefinition& definition) {
  // Nested window definitions are refused, as is a second window with the same name.
  if (core::window_being_defined() != nullptr) {
    core::raise_misuse("Window: " + definition.name + " is defined inside the definition of " +
                       core::window_being_defined()->definition.name + ".");
    return;
  }
  if (core::find_window(definition.name) != nullptr) {
    core::raise_misuse("Window: " + definition.name + " is already defined.");
    return;
  }
  auto window = std::make_unique<core::Window>();
  window->definition = definition;
  // The Window sits on the heap, so this pointer survives the move into windows() and any later
  // growth of that vector.
  core::Window* stable = window.get();
  // First hook: the window may close when no guard is set, or when the guard agrees. Second hook:
  // it runs the window command, if there is one.
  core::WindowHooks hooks{[stable] { return !stable->close_guard || stable->close_guard(); },
                          [stable] {
                            // A copy: the command may replace itself while it runs.
                            const Action command = stable->command;
                            if (command) command();
                          }};
  window->port = core::toolkit().create_window(definition, std::move(hooks));
  core::windows().push_back(std::move(window));
  // From here on, every control definition goes to this window until ENDWINDOW.
  core::window_being_defined() = stable;
}

void DEFINEIMAGE(const ImageDefinition& definition) {
  core::Window* window = window_for(definition.name);
  if (window == nullptr) return;
  auto& image = adopt(*window, std::make_unique<core::ImageControl>(definition));
  image.view = window->port->add_image(definition);
}

void DEFINEGRID(const GridDefinition& definition) {
  core::Window* window = window_for(definition.name);
  if (window == nullptr) return;
  // Exactly three columns, matching GridRow: the image index, then two texts.
  if (definition.columns.size() != 3) {
    core::raise_misuse("Control: " + definition.name + " Of " + window->definition.name +
                       " needs three columns.");
    return;
  }
  auto& grid = adopt(*window, std::make_unique<core::GridControl>(definition));
  // The view is handed the control's own rows; the dispatch changes them and then tells the view
  // what changed.
  grid.view = window->port->add_grid(definition, grid.rows);
  grid.view->select(definition.value);
}

void DEFINEBUTTON(const ButtonDefinition& definition) {
  core::Window* window = window_for(definition.name);
  if (window == nullptr) return;
  auto& button = adopt(*window, std::make_unique<core::ButtonControl>(definition));
  button.view = window->port->add_button(definition);
}

void ENDWINDOW() {
  core::Window* window = core::window_being_defined();
  if (window == nullptr) {
    core::raise_misuse("ENDWINDOW without a window definition.");
    return;
  }
  // The port is finished first, and only then is the window marked complete and the definition
  // state cleared.
  window->port->end_definition();
  window->complete = true;
  core::window_being_defined() = nullptr;
}

}  // namespace ui
