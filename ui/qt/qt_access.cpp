/*
 * Looks up a window, and a control inside it, through the core registry and returns the Qt widget
 * behind its port; each step gives nullptr when the name is unknown or the port is not a Qt one.
 */
#include "ui/qt/qt_access.h"

#include "ui/core/registry.h"
#include "ui/qt/qt_controls.h"
#include "ui/qt/qt_window.h"

namespace ui::qt {

QWidget* window_widget(std::string_view window) {
  core::Window* found = core::find_window(window);
  auto* port = found == nullptr ? nullptr : dynamic_cast<QtWindow*>(found->port.get());
  return port == nullptr ? nullptr : port->widget();
}

QWidget* control_widget(std::string_view window, std::string_view control) {
  core::Window* parent = core::find_window(window);
  core::Control* found = parent == nullptr ? nullptr : core::find_control(*parent, control);
  auto* port = found == nullptr ? nullptr : dynamic_cast<QtControl*>(&found->port());
  return port == nullptr ? nullptr : port->widget();
}

}  // namespace ui::qt
