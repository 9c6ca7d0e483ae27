/*
 * Each Win32Window creates one top-level window and stores itself in that window's user data, so
 * the static procedure can find the port and hand messages to handle_message. Clicks and list view
 * notifications reach the button and grid ports by control id, through the non-owning pointers
 * that add_button and add_grid keep. A close request only hides the window, and only after
 * may_close agrees. Hiding sets the shared closed_ flag that ends run_until_closed's loop. The
 * offered command runs through run_action, from the system menu or from a grid's context menu.
 */
#include "ui/win32/win32_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include "ui/boxes.h"
#include "ui/core/toolkit.h"
#include "ui/ui.h"
#include "ui/win32/win32_controls.h"
#include "ui/win32/win32_dpi.h"
#include "ui/win32/win32_loop.h"
#include "ui/win32/win32_text.h"
#include "ui/win32/win32_wait_box.h"

namespace ui::win32 {

namespace {

constexpr const wchar_t* window_class = L"DelvokaWindow";

HINSTANCE program() { return GetModuleHandleW(nullptr); }

DWORD frame_style(const WindowDefinition& definition) {
  // WS_CLIPCHILDREN keeps the window's own painting off its controls. Without WS_THICKFRAME the
  // border cannot be resized.
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  if (definition.minimize_button) style |= WS_MINIMIZEBOX;
  if (definition.maximize_button) style |= WS_MAXIMIZEBOX;
  if (definition.sizable) style |= WS_THICKFRAME;
  return style;
}

// Without a window the tool cannot go on: the operator is told, and the process ends.
[[noreturn]] void give_up(const char* text) {
  BoxRequest box;
  box.kind = BoxKind::stop;
  box.title = "Error!";
  box.text = text;
  core::boxes().show(box);
  EXITPROCESS();
}

void register_window_class(WNDPROC procedure) {
  // A function-local static: common controls are initialised and the class is registered once per
  // process, with the first caller's procedure. Later calls only check the stored result.
  static const bool registered = [procedure] {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    return register_class(window_class, procedure, true);
  }();
  if (!registered) give_up("Window Registration Failed!");
}

// The icon resource at the system's size for big or small icons; the system's standard
// application icon when the program has none of that name.
HICON window_icon(const std::string& name, int width_metric, int height_metric) {
  const int width = GetSystemMetrics(width_metric), height = GetSystemMetrics(height_metric);
  HANDLE icon =
      name.empty() ? nullptr : LoadImageW(program(), to_wide(name).c_str(), IMAGE_ICON, width, height, 0);
  // An empty name skips the lookup. A failed LoadImageW, such as one for a missing resource, falls
  // back to the stock application icon.
  return icon != nullptr ? static_cast<HICON>(icon) : LoadIconW(nullptr, IDI_APPLICATION);
}

}  // namespace

Win32Window::Win32Window(const WindowDefinition& definition, core::WindowHooks hooks)
    : width_(scaled(definition.width)), height_(scaled(definition.height)), hooks_(std::move(hooks)) {
  // The class must exist before CreateWindowExW. Passing this as the creation parameter lets the
  // procedure bind the port during WM_NCCREATE.
  register_window_class(&Win32Window::procedure);
  window_ = CreateWindowExW(0, window_class, to_wide(definition.caption).c_str(), frame_style(definition),
                            scaled(definition.column), scaled(definition.row), width_, height_, nullptr,
                            nullptr, program(), this);
  if (window_ == nullptr) give_up("Window Creation Failed!");
  mark_navigable(window_);
  SendMessageW(window_, WM_SETICON, ICON_BIG,
               reinterpret_cast<LPARAM>(window_icon(definition.icon, SM_CXICON, SM_CYICON)));
  SendMessageW(window_, WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(window_icon(definition.icon, SM_CXSMICON, SM_CYSMICON)));
}

Win32Window::~Win32Window() {
  *closed_ = true;
  // closed_ is set first, so a loop waiting on it ends even when no window was ever made.
  if (window_ == nullptr) return;
  // The window may outlive this port by a moment in the system's hands: it must find no
  // port any more.
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

LRESULT CALLBACK Win32Window::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Until WM_NCCREATE stores the port, and again once the destructor clears it, user data is 0 and
  // messages go to DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* creating = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    creating->window_ = window;  // messages come before CreateWindowExW returns
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creating));
  }
  auto* port = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (port == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return port->handle_message(message, wparam, lparam);
}

LRESULT Win32Window::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      // Only clicks are handled; every other WM_COMMAND returns 0 unhandled. The ids come from
      // next_id, so at most one button matches.
      if (HIWORD(wparam) == BN_CLICKED) {
        for (auto& [id, button] : buttons_) {
          if (id == LOWORD(wparam)) button->clicked();
        }
      }
      return 0;
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lparam);
      for (auto& [id, grid] : grids_) {
        // The grid's answer becomes the message's result. A notification from an unknown id gets
        // 0.
        if (static_cast<UINT_PTR>(id) == header.idFrom) return grid->notified(header);
      }
      return 0;
    }
    case WM_CLOSE:
      close_asked();
      return 0;
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) == command_id) {
        // With no command on offer, the item is swallowed and nothing runs.
        if (!command_.empty()) run_action(hooks_.run_command);
        return 0;
      }
      break;
    case WM_CONTEXTMENU:
      // wParam is the window that was clicked. The menu is shown only for this window's grids
      // while a command is on offer; otherwise the default handling runs.
      if (!command_.empty() && is_grid(reinterpret_cast<HWND>(wparam))) {
        show_command_menu(reinterpret_cast<HWND>(wparam), lparam);
        return 0;
      }
      break;
    case WM_ACTIVATE:
      // The focus comes back to the control that had it, after a box or another program.
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // Only focus inside this window is remembered, so activation never pulls focus from
        // another window.
        if (focus != nullptr && IsChild(window_, focus)) focus_kept_ = focus;
      } else if (focus_kept_ != nullptr && IsWindow(focus_kept_) && IsChild(window_, focus_kept_)) {
        SetFocus(focus_kept_);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

void Win32Window::close_asked() {
  bool allowed = true;
  // If the hook throws, allowed stays true and the window hides, while the kept exception ends the
  // loop.
  if (hooks_.may_close) run_action([&] { allowed = hooks_.may_close(); });
  // A wait box inside the window ends first: its button gives up the wait.
  if (allowed && !holds_wait_box(window_)) hide();
}

void Win32Window::offer_command(const std::string& caption) {
  command_ = caption;
  // A second offer replaces the first item instead of adding another. An empty caption leaves the
  // plain system menu.
  GetSystemMenu(window_, TRUE);  // the system's own menu again, without a former command
  if (caption.empty()) return;
  HMENU menu = GetSystemMenu(window_, FALSE);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, command_id, plain_caption(caption).c_str());
}

bool Win32Window::is_grid(HWND control) const {
  for (const auto& [id, grid] : grids_) {
    if (grid->handle() == control) return true;
  }
  return false;
}

void Win32Window::show_command_menu(HWND grid, LPARAM where) {
  POINT at{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
  if (at.x == -1 && at.y == -1) {  // the menu key: at the grid's top left corner
    at = {0, 0};
    ClientToScreen(grid, &at);
  }
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  AppendMenuW(menu, MF_STRING, command_id, plain_caption(command_).c_str());
  // TPM_RETURNCMD returns the chosen id instead of posting WM_COMMAND, and gives 0 when the menu
  // is dismissed.
  const auto chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr));
  DestroyMenu(menu);
  // The command runs once the menu has closed.
  if (chosen == command_id) run_action(hooks_.run_command);
}

void Win32Window::hide() {
  *closed_ = true;
  if (window_ != nullptr) ShowWindow(window_, SW_HIDE);
}

std::unique_ptr<core::ControlPort> Win32Window::add_image(const ImageDefinition& image) {
  return std::make_unique<Win32Picture>(window_, image);
}

std::unique_ptr<core::GridPort> Win32Window::add_grid(const GridDefinition& grid,
                                                      const core::GridRows& rows) {
  // Grids and buttons share one count, so ids run in creation order: a grid then two buttons get
  // 100, 101, 102. Images take no id.
  const int id = next_id();
  auto port = std::make_unique<Win32Grid>(window_, id, grid, rows);
  grids_.emplace_back(id, port.get());
  return port;
}

std::unique_ptr<core::ButtonPort> Win32Window::add_button(const ButtonDefinition& button) {
  const int id = next_id();
  auto port = std::make_unique<Win32Button>(window_, id, button);
  buttons_.emplace_back(id, port.get());
  return port;
}

core::ScreenArea Win32Window::screen() const {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor)) return {};
  // Left, top and width come from the whole monitor, but height comes from the work area. A failed
  // lookup returns an empty area.
  return {monitor.rcMonitor.left, monitor.rcMonitor.top, monitor.rcMonitor.right - monitor.rcMonitor.left,
          monitor.rcWork.bottom - monitor.rcWork.top};
}

void Win32Window::move_to(int x, int y) {
  SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::show() {
  *closed_ = false;
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  UpdateWindow(window_);
}

void Win32Window::run_until_closed() {
  // A hidden window returns at once instead of waiting for a close that has already happened.
  if (!IsWindowVisible(window_)) return;
  // The lambda holds its own copy of the shared flag, so the loop can still read it if an action
  // destroys this port.
  run_until([closed = closed_] { return *closed; });
}

}  // namespace ui::win32
