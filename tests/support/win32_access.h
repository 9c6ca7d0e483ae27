// The windows behind the names, for tests and tools that drive or photograph the
// Win32 window (messages to the list view and the buttons, a copy of the screen).
// nullptr when the name is not defined or the Win32 toolkit is not in force.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The items a menu shows, each with its command id, separators left out; the texts as
// the menu holds them (a hot key's "&" included).
std::vector<std::pair<std::wstring, UINT>> menu_items(HMENU menu);

// The popup menu open on this thread (a context menu while it is shown), or nullptr; and
// the menu it shows.
HWND open_popup_menu();
HMENU popup_menu_items(HWND popup);
// Chooses item n (0-based, separators not counted) of an open popup menu as the keyboard
// does, or closes the menu for -1.
void choose_in_popup_menu(HWND popup, int item);

}  // namespace ui::win32
