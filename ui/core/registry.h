// The windows and controls defined so far, found by name without regard to case.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/toolkit.h"

namespace ui::core {

enum class ControlKind { image, grid, button };

struct Control {
  Control(std::string control_name, ControlKind control_kind)
      : name(std::move(control_name)), kind(control_kind) {}
  virtual ~Control() = default;
  virtual ControlPort& port() = 0;

  std::string name;
  ControlKind kind;
  std::string window;  // the name of the window it belongs to, as defined
};

struct ImageControl final : Control {
  explicit ImageControl(const ImageDefinition& definition)
      : Control(definition.name, ControlKind::image), picture(definition.picture) {}
  ControlPort& port() override { return *view; }
  std::string picture;
  std::unique_ptr<ControlPort> view;
};

struct GridControl final : Control {
  explicit GridControl(const GridDefinition& definition)
      : Control(definition.name, ControlKind::grid), on_double_click(definition.on_double_click) {}
  ControlPort& port() override { return *view; }
  GridRows rows;
  Action on_double_click;
  std::unique_ptr<GridPort> view;
};

struct ButtonControl final : Control {
  explicit ButtonControl(const ButtonDefinition& definition)
      : Control(definition.name, ControlKind::button),
        caption(definition.caption),
        on_click(definition.on_click) {}
  ControlPort& port() override { return *view; }
  std::string caption;
  bool enabled = true;
  Action on_click;
  std::unique_ptr<ButtonPort> view;
};

struct Window {
  WindowDefinition definition;
  std::unique_ptr<WindowPort> port;
  // Declared after the port so that they go first: control ports live in its widgets.
  std::vector<std::unique_ptr<Control>> controls;  // definition order, the tab order
  std::function<bool()> close_guard;
  std::string command_caption;  // the window's command, offered while `command` is set
  Action command;
  bool complete = false;  // ENDWINDOW done
};

// ASCII letters compared without regard to case; other bytes exactly.
bool same_name(std::string_view a, std::string_view b);

// Lookups that raise the toolkit's error for an undefined name (and return nullptr
// should the handler return).
Window* window_named(std::string_view window);
Control* control_named(std::string_view window, std::string_view control);
// Lookups that only look.
Window* find_window(std::string_view window);
Control* find_control(Window& window, std::string_view control);

std::vector<std::unique_ptr<Window>>& windows();
// The window between DEFINEWINDOW and ENDWINDOW, or nullptr.
Window*& window_being_defined();

// Closes every window without asking its close guard and forgets them all.
void release_all_windows();

}  // namespace ui::core
