/*
 * Finds a named window, or a named control inside it, in the core registry and returns the Win32
 * handle of its port. A missing name at either step, or a port of another type, gives nullptr.
 */
#include "ui/win32/win32_access.h"

#include "ui/core/registry.h"
#include "ui/win32/win32_controls.h"
#include "ui/win32/win32_window.h"

namespace ui::win32 {

HWND window_handle(std::string_view window) {
  core::Window* found = core::find_window(window);
  auto* port = found == nullptr ? nullptr : dynamic_cast<Win32Window*>(found->port.get());
  return port == nullptr ? nullptr : port->handle();
}

HWND control_handle(std::string_view window, std::string_view control) {
  core::Window* parent = core::find_window(window);
  core::Control* found = parent == nullptr ? nullptr : core::find_control(*parent, control);
  auto* port = found == nullptr ? nullptr : dynamic_cast<Win32Control*>(&found->port());
  return port == nullptr ? nullptr : port->handle();
}

}  // namespace ui::win32
