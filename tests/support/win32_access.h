// The windows behind the names, for tests and tools that drive or photograph the
// Win32 window (messages to the list view and the buttons, a copy of the screen).
// nullptr when the name is not defined or the Win32 toolkit is not in force.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace ui::win32 {

HWND window_handle(std::string_view window);
HWND control_handle(std::string_view window, std::string_view control);

// The text a window or control shows (its caption).
std::wstring window_text(HWND window);

// The picture a list view's row (0-based) shows in its first column, named as the grid
// defines its pictures ("ne", "da"); "" for none.
std::string row_picture(HWND list, int row);

// The size of the drawing a picture control shows (0 x 0 for none, or for no picture).
SIZE picture_drawing_size(std::string_view window, std::string_view control);

}  // namespace ui::win32
