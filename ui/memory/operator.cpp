// The operator's hands on the in-memory window: the same names as the dispatch, the
// same misuse errors, and the actions run as a click would run them.
#include <stdexcept>

#include "ui/core/misuse.h"
#include "ui/core/registry.h"
#include "ui/memory/memory_toolkit_impl.h"
#include "ui/memory/memory_window.h"
#include "ui/memory_toolkit.h"

namespace ui::memory {

namespace {

// Every lookup goes through this check first, since window ports are downcast to MemoryWindow;
// another toolkit throws a logic_error instead of raising a misuse record.
MemoryToolkit& memory_toolkit() {
  auto* toolkit = dynamic_cast<MemoryToolkit*>(&core::toolkit());
  if (toolkit == nullptr) throw std::logic_error("the in-memory toolkit is not installed");
  return *toolkit;
}

MemoryWindow* window_port(std::string_view window) {
  memory_toolkit();
  // An unknown name raises the dispatch's error and gives nullptr if the handler returns, which
  // each caller turns into false, 0 or an empty text.
  core::Window* found = core::window_named(window);
  // Installing a toolkit releases all windows, so every registered port came from the in-memory
  // toolkit just checked.
  return found == nullptr ? nullptr : static_cast<MemoryWindow*>(found->port.get());
}

template <class ControlType>
ControlType* control_of_kind(std::string_view window, std::string_view control, core::ControlKind kind) {
  memory_toolkit();
  core::Control* found = core::control_named(window, control);
  if (found == nullptr) return nullptr;
  // A control of another kind under the name, such as a grid given to click, raises the misuse
  // error naming the control and the window.
  if (found->kind != kind) {
    core::raise_misuse("Control: " + std::string(control) + " Of " + std::string(window) +
                       " cannot take this operation.");
    return nullptr;
  }
  // After the kind check the static downcast matches, each kind having its own control class.
  return static_cast<ControlType*>(found);
}

}  // namespace

void Operator::select(std::string_view grid, int row) const {
  if (auto* found = control_of_kind<core::GridControl>(window_, grid, core::ControlKind::grid)) {
    found->view->select(row);
  }
}

void Operator::double_click(std::string_view grid, int row) const {
  auto* found = control_of_kind<core::GridControl>(window_, grid, core::ControlKind::grid);
  if (found == nullptr) return;
  // Focus, then selection, then action, as a real double click orders them; a row the grid lacks
  // clears the selection and still runs the action.
  found->view->set_focus();
  found->view->select(row);
  if (found->on_double_click) found->on_double_click();
}

bool Operator::click(std::string_view button) const {
  auto* found = control_of_kind<core::ButtonControl>(window_, button, core::ControlKind::button);
  // A disabled button neither takes focus nor runs its action.
  if (found == nullptr || !found->enabled) return false;
  found->view->set_focus();
  if (found->on_click) found->on_click();
  return true;
}

bool Operator::close() const {
  MemoryWindow* port = window_port(window_);
  return port != nullptr && port->close();
}

std::string Operator::command() const {
  MemoryWindow* port = window_port(window_);
  return port == nullptr ? std::string() : port->command();
}

bool Operator::choose_command() const {
  MemoryWindow* port = window_port(window_);
  return port != nullptr && port->choose_command();
}

void Operator::post(std::function<void(const Operator&)> event) const {
  // Captures a copy of the operator, which holds only the window name, so the event outlives this
  // Operator and looks the window up again when it runs.
  memory_toolkit().post([hands = *this, event = std::move(event)] { event(hands); });
}

bool Operator::visible() const {
  MemoryWindow* port = window_port(window_);
  return port != nullptr && port->visible();
}

int Operator::left() const {
  MemoryWindow* port = window_port(window_);
  return port == nullptr ? 0 : port->left();
}

int Operator::top() const {
  MemoryWindow* port = window_port(window_);
  return port == nullptr ? 0 : port->top();
}

std::string Operator::focused_control() const {
  MemoryWindow* port = window_port(window_);
  if (port == nullptr || port->focus() == nullptr) return std::string();
  return port->focus()->name();
}

bool Operator::repainting(std::string_view grid) const {
  auto* found = control_of_kind<core::GridControl>(window_, grid, core::ControlKind::grid);
  return found != nullptr && found->view->repainting();
}

std::string Operator::picture(std::string_view image) const {
  auto* found = control_of_kind<core::ImageControl>(window_, image, core::ControlKind::image);
  return found == nullptr ? std::string() : found->picture;
}

}  // namespace ui::memory
