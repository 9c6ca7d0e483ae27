// The operator's side of the Win32 window: the messages the system sends when the
// operator clicks, sent to the list view, the buttons and the window themselves.
#include <windows.h>
// After <windows.h>, which it needs.
#include <commctrl.h>

#include <string>

#include "tests/support/wide.h"
#include "tests/support/win32_access.h"
#include "tests/ui/run_dpi.h"
#include "tests/ui/screens.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui.h"
#include "ui/win32_toolkit.h"

namespace ui_testing {

namespace {

HWND main_window() { return ui::win32::window_handle("Win1"); }
HWND grid() { return ui::win32::control_handle("Win1", "Klijenti"); }

// Row n's middle in the list view's client area, or a point in the empty area below
// the last row.
POINT row_point(int row) {
  const int rows = static_cast<int>(SendMessageW(grid(), LVM_GETITEMCOUNT, 0, 0));
  RECT cell{};
  cell.left = LVIR_BOUNDS;
  const int asked = row >= 1 && row <= rows ? row - 1 : rows - 1;
  if (rows == 0 || !SendMessageW(grid(), LVM_GETITEMRECT, asked, reinterpret_cast<LPARAM>(&cell))) {
    return {60, 40};
  }
  if (asked == row - 1) return {60, (cell.top + cell.bottom) / 2};
  return {60, cell.bottom + 8};
}

// A double click as the system delivers it: press, release, double-click, release.
void mouse_double_click(int row, bool queued) {
  const POINT at = row_point(row);
  const LPARAM where = MAKELPARAM(at.x, at.y);
  const struct {
    UINT message;
    WPARAM keys;
  } steps[] = {
      {WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}, {WM_LBUTTONDBLCLK, MK_LBUTTON}, {WM_LBUTTONUP, 0}};
  for (const auto& step : steps) {
    if (queued) {
      PostMessageW(grid(), step.message, step.keys, where);
    } else {
      SendMessageW(grid(), step.message, step.keys, where);
    }
  }
}

// A click as the system delivers it: press, release.
void mouse_click(int row) {
  const POINT at = row_point(row);
  SendMessageW(grid(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  SendMessageW(grid(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

// A key as the keyboard delivers it, through the window's own message loop and so
// through its dialog navigation: down, its character, up. Bit 30 of the details says
// the key was down before (a held key repeating).
void key_press(Key key, bool repeated) {
  const WPARAM code = key == Key::space ? VK_SPACE : VK_RETURN;
  const WPARAM character = key == Key::space ? L' ' : L'\r';
  const LPARAM down = 1 | (repeated ? 1 << 30 : 0);
  PostMessageW(grid(), WM_KEYDOWN, code, down);
  PostMessageW(grid(), WM_CHAR, character, down);
  PostMessageW(grid(), WM_KEYUP, code, 1 | (1 << 30) | (1u << 31));
  ui::PROCESSMESSAGES();
}

// A cell as the list view shows it (it asks the toolkit for the text).
std::wstring cell(int row, int column) {
  wchar_t text[2048] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 2048;
  SendMessageW(grid(), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return text;
}

// A shown window of this thread of the system's class `kind` ("#32770": a message box),
// or nullptr.
struct ShownWindow {
  const wchar_t* kind;
  HWND found = nullptr;
};

BOOL CALLBACK find_shown_window(HWND candidate, LPARAM search) {
  auto& wanted = *reinterpret_cast<ShownWindow*>(search);
  wchar_t kind[16] = {};
  GetClassNameW(candidate, kind, 16);
  if (!IsWindowVisible(candidate) || std::wstring(kind) != wanted.kind) return TRUE;
  wanted.found = candidate;
  return FALSE;
}

HWND shown_window(const wchar_t* kind) {
  ShownWindow search{kind};
  EnumThreadWindows(GetCurrentThreadId(), find_shown_window, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// From a timer of the box's own message loop: Enter on the box as the keyboard gives it,
// through the box's dialog navigation, once the box is open.
void CALLBACK press_enter_on_box(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = shown_window(L"#32770");
  if (box == nullptr) return;
  KillTimer(nullptr, timer);
  HWND focus = GetFocus();
  HWND target = focus != nullptr && (focus == box || IsChild(box, focus)) ? focus : box;
  PostMessageW(target, WM_KEYDOWN, VK_RETURN, 1);
  PostMessageW(target, WM_KEYUP, VK_RETURN, 1 | (1 << 30) | (1u << 31));
}

// The items of a menu as the operator reads them, each with its id.
std::vector<std::pair<std::string, UINT>> menu_items(HMENU menu) {
  std::vector<std::pair<std::string, UINT>> items;
  for (const auto& [text, id] : ui::win32::menu_items(menu))
    items.emplace_back(shown_caption(testing_support::narrow(text)), id);
  return items;
}

// The popup menu open on this thread, read from a timer of its own loop, and the item
// asked for chosen as the keyboard chooses it, or the menu closed.
struct OpenPopup {
  std::string choose;
  std::vector<std::string> items;
};
OpenPopup* open_popup = nullptr;

void CALLBACK read_popup_menu(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND popup = ui::win32::open_popup_menu();
  if (popup == nullptr || open_popup == nullptr) return;
  KillTimer(nullptr, timer);
  int chosen = -1;
  for (const auto& [text, id] : menu_items(ui::win32::popup_menu_items(popup))) {
    open_popup->items.push_back(text);
    if (text == open_popup->choose) chosen = static_cast<int>(open_popup->items.size()) - 1;
  }
  ui::win32::choose_in_popup_menu(popup, chosen);
}

// Runs the operator's part from a timer of the window's own message loop.
std::function<void()>* pending_loop = nullptr;

void CALLBACK run_in_loop(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (pending_loop != nullptr && *pending_loop) (*pending_loop)();
  if (IsWindowVisible(main_window())) SendMessageW(main_window(), WM_CLOSE, 0, 0);
}

class Win32Screen final : public Screen {
 public:
  const char* name() const override { return "win32"; }
  void install(std::function<void()>& in_loop) override {
    ui::win32::install();
    pending_loop = &in_loop;
  }
  void init_done() override { SetTimer(nullptr, 0, 0, run_in_loop); }
  void double_click_row(int row) override { mouse_double_click(row, false); }
  void click_button(const std::string& name) override {
    SendMessageW(ui::win32::control_handle("Win1", name), BM_CLICK, 0, 0);
  }
  bool close_window() override {
    SendMessageW(main_window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    return !IsWindowVisible(main_window());
  }
  bool window_visible() override { return IsWindowVisible(main_window()) != 0; }
  std::string focused_control() override {
    for (const char* name : {"img1", "Klijenti", "Btn1", "Btn2"}) {
      if (ui::win32::control_handle("Win1", name) == GetFocus()) return name;
    }
    return std::string();
  }
  int window_left() override { return outer().left; }
  int window_top() override { return outer().top; }
  int screen_width() override { return GetSystemMetrics(SM_CXSCREEN); }
  int available_height() override {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work.bottom - work.top;
  }
  void queue_double_click(int row) override { mouse_double_click(row, true); }
  bool press_key_on_row(int row, Key key, bool repeated) override {
    mouse_click(row);
    key_press(key, repeated);
    return true;
  }

  bool press_enter_on_next_box() override {
    SetTimer(nullptr, 0, 20, press_enter_on_box);
    return true;
  }
  // The system menu read where the system keeps it, and its item chosen as the system
  // reports the choice; the grid's menu opened by a right click on its first row.
  std::vector<std::string> open_menu(Menu menu, const std::string& choose) override {
    if (menu == Menu::window) return choose_in_system_menu(choose);
    OpenPopup popup{choose, {}};
    open_popup = &popup;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, read_popup_menu);
    POINT at = row_point(1);
    ClientToScreen(grid(), &at);
    // As a right click ends: the list view passes the message on to its window.
    SendMessageW(grid(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(grid()), MAKELPARAM(at.x, at.y));
    KillTimer(nullptr, timer);
    open_popup = nullptr;
    return popup.items;
  }

  bool draws() const override { return true; }
  int scaled(int pixels) const override { return at_run_dpi(pixels); }
  Place place(const std::string& control) override {
    HWND child = ui::win32::control_handle("Win1", control);
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  }
  // Through the window's own message loop and so through its dialog navigation.
  void press_tab() override {
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
    PostMessageW(GetFocus(), WM_KEYUP, VK_TAB, 0);
    ui::PROCESSMESSAGES();
  }
  std::string row_picture(int row) override { return ui::win32::row_picture(grid(), row - 1); }
  int scroll_to_end() override {
    SendMessageW(grid(), LVM_ENSUREVISIBLE, shown_rows() - 1, FALSE);
    ui::PROCESSMESSAGES();
    const auto top = static_cast<int>(SendMessageW(grid(), LVM_GETTOPINDEX, 0, 0));
    return top + static_cast<int>(SendMessageW(grid(), LVM_GETCOUNTPERPAGE, 0, 0));
  }
  bool enabled(const std::string& control) override {
    return IsWindowEnabled(ui::win32::control_handle("Win1", control)) != 0;
  }
  std::string caption(const std::string& button) override {
    return shown_caption(
        testing_support::narrow(ui::win32::window_text(ui::win32::control_handle("Win1", button))));
  }
  int shown_rows() override { return static_cast<int>(SendMessageW(grid(), LVM_GETITEMCOUNT, 0, 0)); }
  std::string cell_text(int row, int column) override {
    return testing_support::narrow(cell(row - 1, column - 1));
  }

 private:
  static std::vector<std::string> choose_in_system_menu(const std::string& choose) {
    std::vector<std::string> items;
    for (const auto& [text, id] : menu_items(GetSystemMenu(main_window(), FALSE))) {
      items.push_back(text);
      if (text == choose) SendMessageW(main_window(), WM_SYSCOMMAND, id, 0);
    }
    return items;
  }
  static RECT outer() {
    RECT rect{};
    GetWindowRect(main_window(), &rect);
    return rect;
  }
};

}  // namespace

std::unique_ptr<Screen> win32_screen() { return std::make_unique<Win32Screen>(); }

}  // namespace ui_testing
