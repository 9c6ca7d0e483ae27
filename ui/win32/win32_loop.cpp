/*
 * Runs the thread's message loop. dispatch_next takes one message and gives it first to dialog
 * navigation for the nearest window marked by mark_navigable, and otherwise translates and
 * dispatches it. run_until and process_waiting call it over and over, stop early once an action
 * has left a kept exception, and then throw that exception.
 */
#include "ui/win32/win32_loop.h"

#include "ui/core/kept_exception.h"

namespace ui::win32 {

namespace {

constexpr const wchar_t* navigable_property = L"Delvoka.Navigable";

bool navigable(HWND window) { return window != nullptr && GetPropW(window, navigable_property) != nullptr; }

}  // namespace

void run_action(const std::function<void()>& action) { core::run_keeping_exception(action); }

void mark_navigable(HWND window) { SetPropW(window, navigable_property, reinterpret_cast<HANDLE>(1)); }

bool dispatch_next(bool wait) {
  MSG message;
  if (wait) {
    // GetMessageW returns 0 for WM_QUIT and -1 on failure, and either one ends the loop.
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
  } else if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    return false;
  } else if (message.message == WM_QUIT) {
    PostQuitMessage(static_cast<int>(message.wParam));
    return false;
  }
  // The nearest navigable window around the message's: a wait box inside the main window
  // navigates its own controls.
  HWND around = message.hwnd;
  while (around != nullptr && !navigable(around)) around = GetAncestor(around, GA_PARENT);
  // When IsDialogMessageW takes the message (Tab, Enter, Escape), it has already handled it.
  if (around != nullptr && IsDialogMessageW(around, &message)) return true;
  TranslateMessage(&message);
  DispatchMessageW(&message);
  return true;
}

void run_until(const std::function<bool()>& done) {
  while (!core::exception_kept() && !done()) {
    if (!dispatch_next(true)) break;
  }
  // Throws only if an action left an exception, so a plain quit or done returns normally.
  core::rethrow_kept_exception();
}

void process_waiting() {
  while (!core::exception_kept() && dispatch_next(false)) {
  }
  core::rethrow_kept_exception();
}

}  // namespace ui::win32
