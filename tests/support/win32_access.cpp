/*
 * Maps window and control names to their Win32 handles through the core registry and reads what
 * the Win32 window shows: menu texts and ids, captions, a list row's image and a picture control's
 * bitmap size. Lookups give nullptr, or 0 x 0, at the first missing step. The popup helpers go in
 * order: open_popup_menu finds the window, popup_menu_items asks it for its menu, and
 * choose_in_popup_menu drives it with posted keys.
 */
#include "tests/support/win32_access.h"

#include <commctrl.h>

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

std::vector<std::pair<std::wstring, UINT>> menu_items(HMENU menu) {
  std::vector<std::pair<std::wstring, UINT>> items;
  for (int at = 0; at < GetMenuItemCount(menu); ++at) {
    wchar_t text[256] = {};
    // GetMenuStringW returns 0 for a separator, which is how separators are left out; longer texts
    // are cut to 255 characters.
    if (GetMenuStringW(menu, static_cast<UINT>(at), text, 256, MF_BYPOSITION) <= 0) continue;
    items.emplace_back(text, GetMenuItemID(menu, at));
  }
  return items;
}

HWND open_popup_menu() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND candidate, LPARAM at) -> BOOL {
        wchar_t kind[16] = {};
        GetClassNameW(candidate, kind, 16);
        // TRUE keeps the enumeration going; the first visible window with that class name is
        // written through the LPARAM, and FALSE stops the search.
        if (!IsWindowVisible(candidate) || std::wstring(kind) != L"#32768") return TRUE;
        *reinterpret_cast<HWND*>(at) = candidate;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

HMENU popup_menu_items(HWND popup) { return reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0)); }

void choose_in_popup_menu(HWND popup, int item) {
  // The keys are posted, so they are handled when the menu's own loop runs; item n takes n + 1
  // Down presses, and -1 sends Escape without any.
  for (int down = 0; down <= item; ++down) PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 1);
  PostMessageW(popup, WM_KEYDOWN, item >= 0 ? VK_RETURN : VK_ESCAPE, 1);
}

std::wstring window_text(HWND window) {
  // One extra unit leaves room for the terminating null; resizing to GetWindowTextW's count drops
  // it, or empties the text when the call fails.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The list's images are the grid's pictures in the order defined: "ne", "da".
std::string row_picture(HWND list, int row) {
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  if (item.iImage == I_IMAGENONE) return std::string();
  // Image indexes follow the order in which the pictures are defined, so 0 is "ne" and 1 is "da".
  return item.iImage == 0 ? "ne" : item.iImage == 1 ? "da" : "another picture";
}

SIZE picture_drawing_size(std::string_view window, std::string_view control) {
  core::Window* parent = core::find_window(window);
  core::Control* found = parent == nullptr ? nullptr : core::find_control(*parent, control);
  auto* picture = found == nullptr ? nullptr : dynamic_cast<Win32Picture*>(&found->port());
  BITMAP shape{};
  if (picture == nullptr || picture->bitmap() == nullptr ||
      GetObjectW(picture->bitmap(), sizeof shape, &shape) == 0)
    return {0, 0};
  return {shape.bmWidth, shape.bmHeight};
}

}  // namespace ui::win32
