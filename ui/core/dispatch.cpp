// DOMETHOD, GETPROPERTY and SETPROPERTY: names to windows and controls, verbs and
// properties to the operations of each kind of control.
#include <climits>

#include "ui/core/misuse.h"
#include "ui/core/registry.h"
#include "ui/core/value_text.h"
#include "ui/ui.h"

namespace ui {

namespace {

using core::ButtonControl;
using core::Control;
using core::ControlKind;
using core::GridControl;
using core::Window;

// A row number as the grid takes it; anything but a number is no row.
int row_number(const rt::Value& value) {
  // Non-numbers, negatives and values above INT_MAX all give 0, which has_row rejects.
  if (!value.is_number()) return 0;
  const auto n = value.number().as_int();
  return n < 0 || n > INT_MAX ? 0 : static_cast<int>(n);
}

bool has_row(const GridControl& grid, int row) {
  // Rows are numbered from 1, so row 1 is rows[0]; with two rows, only 1 and 2 pass.
  return row >= 1 && static_cast<std::size_t>(row) <= grid.rows.size();
}

// Messages name the window and control as they were defined.
std::string control_text(const Control& control) {
  return "Control: " + control.name + " Of " + control.window;
}

void no_method(const Control& control, std::string_view verb) {
  core::raise_misuse(control_text(control) + " has no method " + std::string(verb) + ".");
}

void no_property(const Control& control, std::string_view property) {
  core::raise_misuse(control_text(control) + " has no property " + std::string(property) + ".");
}

void center(Window& window) {
  // Example: left 0, width 1920, outer width 800 gives x = 560. For a window wider than the
  // screen, (1000 - 1200) / 2 gives -100, so the window starts left of the screen.
  const core::ScreenArea screen = window.port->screen();
  // Integer division rounds toward zero, also for a window larger than the screen.
  window.port->move_to(screen.left + (screen.width - window.port->outer_width()) / 2,
                       screen.top + (screen.available_height - window.port->outer_height()) / 2);
}

// Images never take focus, so in a window with only images nothing is focused.
void focus_first_control(Window& window) {
  for (auto& control : window.controls) {
    if (control->kind != ControlKind::image) {
      control->port().set_focus();
      return;
    }
  }
}

// Order: show, let pending events run, call on_init, focus the first control, then stay in the
// window's loop until it is closed.
void activate(Window& window) {
  window.port->show();
  core::toolkit().process_messages();
  if (window.definition.on_init) window.definition.on_init();
  focus_first_control(window);
  window.port->run_until_closed();
}

void add_item(GridControl& grid, const rt::Value& client_row) {
  auto row = core::row_from_client_row(client_row);
  // A row that is not exactly three elements is reported and nothing is appended.
  if (!row) {
    core::raise_misuse("Grid.AddItem: Item size mismatch.");
    return;
  }
  // The row is stored before the view is told, so the view finds it in the rows it was handed.
  grid.rows.push_back(std::move(*row));
  grid.view->row_appended();
}

// Verbs are compared ignoring case; "refresh" is accepted and does nothing.
void grid_method(GridControl& grid, std::string_view verb, const rt::Value& argument) {
  if (core::same_name(verb, "additem")) {
    add_item(grid, argument);
  } else if (core::same_name(verb, "deleteallitems")) {
    grid.rows.clear();
    grid.view->rows_reset();
  } else if (core::same_name(verb, "disableupdate")) {
    grid.view->set_repainting(false);
  } else if (core::same_name(verb, "enableupdate")) {
    grid.view->set_repainting(true);
  } else if (!core::same_name(verb, "refresh")) {  // every row change is already shown
    no_method(grid, verb);
  }
}

rt::Value grid_property(const GridControl& grid, std::string_view property, const rt::Value& argument) {
  // The selection is asked of the view, not kept in the control.
  if (core::same_name(property, "value")) return rt::Value(grid.view->selected());
  if (core::same_name(property, "itemcount")) return rt::Value(static_cast<std::int64_t>(grid.rows.size()));
  if (core::same_name(property, "item")) {
    const int row = row_number(argument);
    // A row number out of range gives an empty row: image 0 and two empty texts.
    return core::client_row_from_row(has_row(grid, row) ? grid.rows[row - 1] : core::GridRow{});
  }
  no_property(grid, property);
  return rt::Value();
}

rt::Value button_property(const ButtonControl& button, std::string_view property) {
  // The caption and enabled values come from the control's own copies, which set_button_property
  // keeps in step with the view.
  if (core::same_name(property, "caption")) return rt::Value(button.caption);
  if (core::same_name(property, "enabled")) return rt::Value(button.enabled);
  no_property(button, property);
  return rt::Value();
}

void set_button_property(ButtonControl& button, std::string_view property, const rt::Value& value) {
  if (core::same_name(property, "caption")) {
    button.caption = core::value_text(value);
    button.view->show_caption(button.caption);
  } else if (core::same_name(property, "enabled") && value.is_logical()) {
    button.enabled = value.logical();
    button.view->show_enabled(button.enabled);
  } else if (core::same_name(property, "enabled")) {
    core::raise_misuse(control_text(button) + " takes a logical value for enabled.");
  } else {
    no_property(button, property);
  }
}

}  // namespace

void DOMETHOD(std::string_view window, std::string_view verb) {
  Window* target = core::window_named(window);
  if (target == nullptr) return;
  if (core::same_name(verb, "center")) {
    center(*target);
  } else if (core::same_name(verb, "activate")) {
    activate(*target);
  } else {
    core::raise_misuse("Window: " + std::string(window) + " has no method " + std::string(verb) + ".");
  }
}

// Any kind of control takes "setfocus", images included; only grids have further verbs.
void DOMETHOD(std::string_view window, std::string_view control, std::string_view verb,
              const rt::Value& argument) {
  Control* target = core::control_named(window, control);
  if (target == nullptr) return;
  if (core::same_name(verb, "setfocus")) {
    target->port().set_focus();
  } else if (target->kind == ControlKind::grid) {
    grid_method(static_cast<GridControl&>(*target), verb, argument);
  } else {
    no_method(*target, verb);
  }
}

rt::Value GETPROPERTY(std::string_view window, std::string_view control, std::string_view property,
                      const rt::Value& argument) {
  Control* target = core::control_named(window, control);
  if (target == nullptr) return rt::Value();
  switch (target->kind) {
    case ControlKind::grid:
      return grid_property(static_cast<GridControl&>(*target), property, argument);
    case ControlKind::button:
      return button_property(static_cast<ButtonControl&>(*target), property);
    // Images have no properties, so they fall through to the report below.
    case ControlKind::image:
      break;
  }
  no_property(*target, property);
  return rt::Value();
}

void SETPROPERTY(std::string_view window, std::string_view control, std::string_view property,
                 const rt::Value& value) {
  Control* target = core::control_named(window, control);
  if (target == nullptr) return;
  if (target->kind == ControlKind::button) {
    set_button_property(static_cast<ButtonControl&>(*target), property, value);
  } else if (target->kind == ControlKind::grid && core::same_name(property, "value")) {
    static_cast<GridControl&>(*target).view->select(row_number(value));
  } else {
    no_property(*target, property);
  }
}

// The row's size is checked before its number, so a bad row is reported even for a missing row
// number.
void SETPROPERTY(std::string_view window, std::string_view control, std::string_view property,
                 const rt::Value& argument, const rt::Value& value) {
  Control* target = core::control_named(window, control);
  if (target == nullptr) return;
  if (target->kind != ControlKind::grid || !core::same_name(property, "item")) {
    no_property(*target, property);
    return;
  }
  auto& grid = static_cast<GridControl&>(*target);
  auto row = core::row_from_client_row(value);
  if (!row) {
    core::raise_misuse("Grid.Item: Item size mismatch.");
    return;
  }
  const int number = row_number(argument);
  // A row number out of range is ignored without a report: with 2 rows, item 5 changes nothing.
  if (!has_row(grid, number)) return;
  grid.rows[number - 1] = std::move(*row);
  // The view takes the zero-based index.
  grid.view->row_changed(number - 1);
}

// The guard is consulted by the close hook set up in DEFINEWINDOW; for an unknown window it is
// reported and dropped.
void set_close_guard(std::string_view window, std::function<bool()> may_close) {
  Window* target = core::window_named(window);
  if (target != nullptr) target->close_guard = std::move(may_close);
}

void set_window_command(std::string_view window, std::string caption, Action action) {
  Window* target = core::window_named(window);
  if (target == nullptr) return;
  target->command = std::move(action);
  // An empty action clears the caption, so offer_command receives an empty string.
  target->command_caption = target->command ? std::move(caption) : std::string();
  target->port->offer_command(target->command_caption);
}

}  // namespace ui
