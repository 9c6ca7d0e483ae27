// The operator's hands on the tool's Win32 window under Wine: the system's mouse
// messages to the list view, the buttons clicked, the boxes answered through their own
// buttons. Input goes only where the system would send it: never to a disabled window.
#include <windows.h>
// After <windows.h>, which it needs.
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>

#include "tests/app/window_hands.h"
#include "tests/support/wide.h"
#include "tests/support/win32_access.h"
#include "tests/ui/ui_fixture.h"
#include "ui/win32_toolkit.h"

namespace app_testing {

namespace {

using testing_support::narrow;
using ui::win32::window_text;

HWND main_window() { return ui::win32::window_handle("Win1"); }
HWND control(const std::string& name) { return ui::win32::control_handle("Win1", name); }
HWND grid() { return control("Klijenti"); }

std::wstring class_of(HWND window) {
  wchar_t kind[64] = {};
  GetClassNameW(window, kind, 64);
  return kind;
}

// What a box shows: its title, its text (the static controls' texts), its buttons.
OpenBox seen_in(HWND box) {
  OpenBox seen{narrow(window_text(box)), {}, {}};
  EnumChildWindows(
      box,
      [](HWND child, LPARAM at) -> BOOL {
        auto& seen = *reinterpret_cast<OpenBox*>(at);
        if (_wcsicmp(class_of(child).c_str(), L"Button") == 0) {
          seen.buttons.push_back(ui_testing::shown_caption(narrow(window_text(child))));
        } else if (_wcsicmp(class_of(child).c_str(), L"Static") == 0) {
          seen.text += narrow(window_text(child));
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  return seen;
}

// The open box whose text contains `part`: a message box of this thread, or the wait
// box, which opens inside the main window. nullptr when none.
HWND box_with_text(const std::string& part, OpenBox& seen) {
  struct Search {
    std::string part;
    HWND found = nullptr;
    OpenBox seen;
  } search{part};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND candidate, LPARAM at) -> BOOL {
        auto& search = *reinterpret_cast<Search*>(at);
        if (!IsWindowVisible(candidate) || class_of(candidate) != L"#32770") return TRUE;
        search.seen = seen_in(candidate);
        if (search.seen.text.find(search.part) != std::string::npos) search.found = candidate;
        return search.found == nullptr;
      },
      reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr && main_window() != nullptr) {
    HWND wait = FindWindowExW(main_window(), nullptr, L"DelvokaWaitBox", nullptr);
    if (wait != nullptr && IsWindowVisible(wait)) {
      search.seen = seen_in(wait);
      if (search.seen.text.find(part) != std::string::npos) search.found = wait;
    }
  }
  if (search.found != nullptr) seen = search.seen;
  return search.found;
}

// The open file dialog of this thread (the system's, which has a file name box), or
// nullptr.
HWND open_file_dialog() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND candidate, LPARAM at) -> BOOL {
        if (!IsWindowVisible(candidate) || class_of(candidate) != L"#32770" ||
            GetDlgItem(candidate, cmb13) == nullptr)
          return TRUE;
        *reinterpret_cast<HWND*>(at) = candidate;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

int standard_id(BoxButton button) {
  switch (button) {
    case BoxButton::yes:
      return IDYES;
    case BoxButton::no:
      return IDNO;
    case BoxButton::ok:
      break;
  }
  return IDOK;
}

// The steps run from a timer of the thread, whichever loop runs; a step that opens a
// loop of its own keeps the next from starting until it returns.
class Win32Hands final : public WindowHands {
 public:
  ~Win32Hands() override { current() = nullptr; }
  void run(const std::function<void()>& tool) override {
    ui::win32::install();
    current() = this;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, &Win32Hands::tick);
    tool();
    KillTimer(nullptr, timer);
  }
  int shown_rows() override {
    return grid() == nullptr ? -1 : static_cast<int>(SendMessageW(grid(), LVM_GETITEMCOUNT, 0, 0));
  }
  std::string row_picture(int row) override { return ui::win32::row_picture(grid(), row - 1); }
  // Posted as the system posts them: press, release, double-click, release.
  void double_click_row(int row) override {
    if (!takes_input("Klijenti")) return;
    RECT cell{};
    cell.left = LVIR_BOUNDS;
    SendMessageW(grid(), LVM_GETITEMRECT, row - 1, reinterpret_cast<LPARAM>(&cell));
    const LPARAM at = MAKELPARAM(60, (cell.top + cell.bottom) / 2);
    PostMessageW(grid(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(grid(), WM_LBUTTONUP, 0, at);
    PostMessageW(grid(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(grid(), WM_LBUTTONUP, 0, at);
  }
  void let_events_through() override {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  void click_button(const std::string& name) override {
    if (takes_input(name)) PostMessageW(control(name), BM_CLICK, 0, 0);
  }
  std::string caption(const std::string& name) override {
    return ui_testing::shown_caption(narrow(window_text(control(name))));
  }
  bool enabled(const std::string& name) override { return IsWindowEnabled(control(name)) != 0; }
  bool takes_input(const std::string& name) override {
    return IsWindowEnabled(control(name)) && IsWindowEnabled(main_window());
  }
  void ask_to_close() override { PostMessageW(main_window(), WM_CLOSE, 0, 0); }
  bool close_window() override {
    if (!IsWindowEnabled(main_window())) return false;  // a box is still open
    PostMessageW(main_window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
  }
  bool window_visible() override { return IsWindowVisible(main_window()) != 0; }
  // As a right click ends: the list view hands the message on to its window.
  void right_click_row(int row) override {
    RECT cell{};
    cell.left = LVIR_BOUNDS;
    SendMessageW(grid(), LVM_GETITEMRECT, row - 1, reinterpret_cast<LPARAM>(&cell));
    POINT at{60, (cell.top + cell.bottom) / 2};
    ClientToScreen(grid(), &at);
    PostMessageW(grid(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(grid()), MAKELPARAM(at.x, at.y));
  }
  bool choose_in_menu(const std::string& caption, std::vector<std::string>& items) override {
    HWND popup = ui::win32::open_popup_menu();
    if (popup == nullptr) return false;
    int chosen = -1;
    for (const auto& [text, id] : ui::win32::menu_items(ui::win32::popup_menu_items(popup))) {
      items.push_back(ui_testing::shown_caption(narrow(text)));
      if (items.back() == caption) chosen = static_cast<int>(items.size()) - 1;
    }
    ui::win32::choose_in_popup_menu(popup, chosen);
    return true;
  }
  bool open_in_file_dialog(const std::string& path, std::string& folder) override {
    HWND dialog = open_file_dialog();
    if (dialog == nullptr) return false;
    wchar_t shown[MAX_PATH] = {};
    SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(shown));
    folder = narrow(shown);
    std::wstring typed = testing_support::wide(path);
    std::replace(typed.begin(), typed.end(), L'/', L'\\');
    SendMessageW(dialog, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(typed.c_str()));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    return true;
  }
  bool find_box(const std::string& part, OpenBox& box) override {
    return box_with_text(part, box) != nullptr;
  }
  bool press_in_box(const std::string& part, BoxButton button) override {
    OpenBox seen;
    HWND box = box_with_text(part, seen);
    if (box == nullptr) return false;
    HWND pressed = class_of(box) == L"#32770" ? GetDlgItem(box, standard_id(button))
                                              : FindWindowExW(box, nullptr, L"Button", nullptr);
    PostMessageW(pressed, BM_CLICK, 0, 0);
    return true;
  }

 private:
  static Win32Hands*& current() {
    static Win32Hands* hands = nullptr;
    return hands;
  }
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    Win32Hands* self = current();
    if (self == nullptr || self->busy_) return;
    self->busy_ = true;
    self->try_next_step();
    self->busy_ = false;
  }

  bool busy_ = false;
};

}  // namespace

std::unique_ptr<WindowHands> window_hands() { return std::make_unique<Win32Hands>(); }

}  // namespace app_testing
