// The windows behind the names, for tests and tools that drive or photograph the
// Win32 window (messages to the list view and the buttons, a copy of the screen).
// nullptr when the name is not defined or the Win32 toolkit is not in force.
#pragma once

#include <windows.h>

#include <string_view>

namespace ui::win32 {

HWND window_handle(std::string_view window);
HWND control_handle(std::string_view window, std::string_view control);

}  // namespace ui::win32
