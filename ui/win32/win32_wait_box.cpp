#include "ui/win32/win32_wait_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ui/core/kept_exception.h"
#include "ui/win32/win32_controls.h"
#include "ui/win32/win32_dpi.h"
#include "ui/win32/win32_loop.h"
#include "ui/win32/win32_text.h"

namespace ui::win32 {

namespace {

constexpr const wchar_t* wait_class = L"DelvokaWaitBox";
constexpr const wchar_t* waiting_property = L"Delvoka.WaitBox";
constexpr int button_id = 100;
constexpr UINT_PTR poll_timer = 1;
// The box's figures at 100 %.
constexpr int margin_at_96 = 12, text_width_at_96 = 320, button_width_at_96 = 96, button_height_at_96 = 24,
              least_text_height_at_96 = 16;

enum class Outcome { open, done, given_up };

struct WaitState {
  const std::function<bool()>* poll;
  Outcome outcome = Outcome::open;
  bool polling = false;
};

void poll_once(WaitState& state) {
  if (state.polling || state.outcome != Outcome::open) return;
  state.polling = true;
  bool done = false;
  const bool ran = core::run_keeping_exception([&] { done = (*state.poll)(); });
  state.polling = false;
  if (!ran) state.outcome = Outcome::given_up;
  if (done) state.outcome = Outcome::done;
}

LRESULT CALLBACK wait_procedure(HWND box, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(box, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
  }
  auto* state = reinterpret_cast<WaitState*>(GetWindowLongPtrW(box, GWLP_USERDATA));
  if (state != nullptr) {
    if (message == WM_TIMER && wparam == poll_timer) {
      poll_once(*state);
      return 0;
    }
    const bool pressed = message == WM_COMMAND && (LOWORD(wparam) == button_id || LOWORD(wparam) == IDCANCEL);
    if (pressed || message == WM_CLOSE) {
      if (state->outcome == Outcome::open) state->outcome = Outcome::given_up;
      return 0;
    }
  }
  return DefWindowProcW(box, message, wparam, lparam);
}

bool register_wait_class() {
  static const bool registered = register_class(wait_class, wait_procedure, true);
  return registered;
}

// The height the text needs at the box's width, in the message font.
int text_height(const std::wstring& text, int text_width) {
  HDC screen = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(screen, message_font());
  RECT area{0, 0, text_width, 0};
  DrawTextW(screen, text.c_str(), static_cast<int>(text.size()), &area,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);
  return std::max(static_cast<int>(area.bottom), scaled(least_text_height_at_96));
}

void add_child(HWND box, const wchar_t* kind, const std::wstring& text, DWORD style, int id, RECT place) {
  HWND child =
      CreateWindowExW(0, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, place.left, place.top,
                      place.right - place.left, place.bottom - place.top, box,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(message_font()), FALSE);
}

// The box, centred in its owner's client area as a window inside it, or over the screen
// as a window of its own where there is no owner. Inside its owner it comes and goes at
// once: a window of its own is shown and hidden by the desktop's window manager, which
// Wine, without one, waits two seconds for each time.
HWND create_box(HWND owner, const BoxRequest& request, WaitState& state) {
  const int margin = scaled(margin_at_96), text_width = scaled(text_width_at_96);
  const int button_width = scaled(button_width_at_96), button_height = scaled(button_height_at_96);
  const std::wstring text = to_wide(request.text);
  const int height = text_height(text, text_width);
  RECT client{0, 0, text_width + 2 * margin, height + button_height + 3 * margin};
  const DWORD style =
      owner != nullptr ? WS_CHILD | WS_CAPTION | WS_CLIPSIBLINGS : WS_POPUP | WS_CAPTION | WS_SYSMENU;
  const DWORD extended = WS_EX_DLGMODALFRAME | (owner != nullptr ? WS_EX_CONTROLPARENT : 0) |
                         (request.topmost && owner == nullptr ? WS_EX_TOPMOST : 0);
  AdjustWindowRectEx(&client, style, FALSE, extended);
  const int outer_width = client.right - client.left, outer_height = client.bottom - client.top;
  RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner != nullptr) GetClientRect(owner, &over);
  HWND box = CreateWindowExW(extended, wait_class, to_wide(request.title).c_str(), style,
                             over.left + (over.right - over.left - outer_width) / 2,
                             over.top + (over.bottom - over.top - outer_height) / 2, outer_width,
                             outer_height, owner, nullptr, GetModuleHandleW(nullptr), &state);
  if (box == nullptr) return nullptr;
  SetWindowPos(box, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  add_child(box, L"STATIC", text, SS_LEFT | SS_NOPREFIX, 0,
            {margin, margin, margin + text_width, margin + height});
  const int button_left = margin + (text_width - button_width) / 2, button_top = 2 * margin + height;
  add_child(box, L"BUTTON", plain_caption(request.button), WS_TABSTOP | BS_PUSHBUTTON, button_id,
            {button_left, button_top, button_left + button_width, button_top + button_height});
  mark_navigable(box);
  return box;
}

// The owner's controls take no input while its box is open; those that did take it
// again after. The owner itself stays enabled, or the box inside it would take none.
class SidelinedControls {
 public:
  SidelinedControls(HWND owner, HWND box) : focus_(GetFocus()) {
    if (owner == nullptr) return;
    SetPropW(owner, waiting_property, box);
    for (HWND child = GetWindow(owner, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      if (child != box && IsWindowEnabled(child)) {
        EnableWindow(child, FALSE);
        disabled_.push_back(child);
      }
    }
    owner_ = owner;
  }
  ~SidelinedControls() {
    if (owner_ == nullptr) return;
    for (HWND child : disabled_) EnableWindow(child, TRUE);
    RemovePropW(owner_, waiting_property);
    if (focus_ != nullptr && IsWindow(focus_) && IsWindowEnabled(focus_)) SetFocus(focus_);
  }
  SidelinedControls(const SidelinedControls&) = delete;
  SidelinedControls& operator=(const SidelinedControls&) = delete;

 private:
  HWND owner_ = nullptr;
  HWND focus_;
  std::vector<HWND> disabled_;
};

}  // namespace

bool holds_wait_box(HWND window) { return GetPropW(window, waiting_property) != nullptr; }

bool run_wait_box(HWND owner, const BoxRequest& request, const std::function<bool()>& poll, int interval_ms) {
  WaitState state{&poll};
  if (!register_wait_class()) return false;
  HWND box = create_box(owner, request, state);
  if (box == nullptr) return false;
  struct Closing {
    HWND owner, box;
    ~Closing() {
      // A box of its own: the owner takes input again before the box goes, so that it,
      // and not another program, becomes the active window.
      if (owner != nullptr && GetParent(box) != owner) EnableWindow(owner, TRUE);
      KillTimer(box, poll_timer);
      SetWindowLongPtrW(box, GWLP_USERDATA, 0);
      DestroyWindow(box);
    }
  } closing{owner, box};
  SidelinedControls sidelined(GetParent(box) == owner ? owner : nullptr, box);
  if (owner != nullptr && GetParent(box) != owner) EnableWindow(owner, FALSE);
  ShowWindow(box, SW_SHOW);
  SetFocus(GetDlgItem(box, button_id));
  SetTimer(box, poll_timer, static_cast<UINT>(interval_ms), nullptr);
  run_until([&] { return state.outcome != Outcome::open; });
  return state.outcome == Outcome::done;
}

}  // namespace ui::win32
