/*
 * Shows message boxes, wait boxes and the open-file dialog, each owned by the window box_owner()
 * picks. show() takes its style from box_style() and maps the pressed button to an answer.
 * choose_file() builds the filter and path buffer the dialog needs. Both call
 * core::rethrow_kept_exception() once the system dialog returns, before giving back a result.
 */
#include "ui/win32/win32_boxes.h"

#include <commdlg.h>

#include <vector>

// The layer's own conversions between system text and the system's UTF-16 names.
#include "runtime/os/win32/win32_internal.h"
#include "ui/core/kept_exception.h"
#include "ui/core/registry.h"
#include "ui/win32/win32_text.h"
#include "ui/win32/win32_wait_box.h"
#include "ui/win32/win32_window.h"

namespace ui::win32 {

namespace {

// Plain and wait boxes get no icon (0).
UINT box_icon(BoxKind kind) {
  switch (kind) {
    case BoxKind::info:
      return MB_ICONINFORMATION;
    case BoxKind::stop:
      return MB_ICONSTOP;
    case BoxKind::exclamation:
      return MB_ICONEXCLAMATION;
    case BoxKind::yes_no:
      return MB_ICONQUESTION;
    case BoxKind::plain:
    case BoxKind::wait:
      break;
  }
  return 0;
}

bool own_window(HWND window) {
  DWORD process = 0;
  // True only for a window created by the calling thread: the id compared is the window's thread,
  // not its process.
  return window != nullptr && GetWindowThreadProcessId(window, &process) == GetCurrentThreadId();
}

}  // namespace

HWND box_owner() {
  HWND active = GetActiveWindow();
  if (own_window(active) && IsWindowVisible(active)) return active;
  // Reached when no visible active window of this thread exists: the first visible Win32 window in
  // core::windows() order wins.
  for (auto& window : core::windows()) {
    auto* port = dynamic_cast<Win32Window*>(window->port.get());
    if (port != nullptr && IsWindowVisible(port->handle())) return port->handle();
  }
  return nullptr;
}

// e.g. a yes_no box with default_no and an owner: MB_ICONQUESTION | MB_SETFOREGROUND | MB_YESNO |
// MB_DEFBUTTON2.
UINT box_style(const BoxRequest& box, bool has_owner) {
  UINT style = box_icon(box.kind) | MB_SETFOREGROUND;
  style |= box.kind == BoxKind::yes_no ? MB_YESNO : MB_OK;
  if (box.kind == BoxKind::yes_no && box.default_no) style |= MB_DEFBUTTON2;
  // Without an owner, modal for the task: every window of the program takes no input.
  if (!has_owner) {
    style |= MB_TASKMODAL;
  } else if (box.system_modal) {
    style |= MB_SYSTEMMODAL;
  }
  if (box.topmost) style |= MB_TOPMOST;
  return style;
}

BoxAnswer Win32Boxes::show(const BoxRequest& box) {
  HWND owner = box_owner();
  const int pressed = MessageBoxW(owner, to_wide(box.text).c_str(), to_wide(box.title).c_str(),
                                  box_style(box, owner != nullptr));
  core::rethrow_kept_exception();
  // Other kinds offer only OK, so any return counts as ok.
  if (box.kind != BoxKind::yes_no) return BoxAnswer::ok;
  // Anything but IDYES, including a failed call's 0, answers no.
  return pressed == IDYES ? BoxAnswer::yes : BoxAnswer::no;
}

bool Win32Boxes::wait(const BoxRequest& box, const std::function<bool()>& poll) {
  return run_wait_box(box_owner(), box, poll, poll_interval_ms);
}

std::optional<std::string> Win32Boxes::choose_file(const FileChoice& choice) {
  // The filter: pairs of a shown name and its patterns, each ended by a NUL, the last
  // pair by a second one.
  std::wstring filter = to_wide(choice.filter_name + " (" + choice.pattern + ")");
  filter += L'\0';
  filter += os::win32::wide_with_replacement(choice.pattern);
  filter += L'\0';
  const std::wstring folder = os::win32::wide_with_replacement(choice.folder);
  const std::wstring title = to_wide(choice.title);
  std::vector<wchar_t> chosen(32768, L'\0');  // the longest path Windows has
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = box_owner();
  dialog.lpstrFilter = filter.c_str();  // c_str() adds the last NUL
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = chosen.data();
  dialog.nMaxFile = static_cast<DWORD>(chosen.size());
  dialog.lpstrInitialDir = folder.c_str();
  dialog.lpstrTitle = title.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                 OFN_DONTADDTORECENT;
  const BOOL opened = GetOpenFileNameW(&dialog);
  core::rethrow_kept_exception();
  // Cancel, or a failure of the dialog, gives nullopt; otherwise the chosen path is converted back
  // to system text.
  if (!opened) return std::nullopt;
  return os::win32::system_text(chosen.data());
}

}  // namespace ui::win32
