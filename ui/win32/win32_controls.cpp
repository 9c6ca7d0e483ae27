#include "ui/win32/win32_controls.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/core/fitting.h"
#include "ui/win32/win32_dpi.h"
#include "ui/win32/win32_loop.h"
#include "ui/win32/win32_text.h"

namespace ui::win32 {

namespace {

// The grid's mark images are 16 pixels square at 100 %.
constexpr int image_side = 16;
int image_size() { return scaled(image_side); }
constexpr const wchar_t* picture_class = L"DelvokaPicture";

HINSTANCE program() { return GetModuleHandleW(nullptr); }

// Clipped by their siblings: a wait box inside the window stays on top of them. The
// place is given as the tool defines it, at 100 %.
HWND create_control(DWORD extended, const wchar_t* kind, const std::wstring& text, DWORD style, HWND window,
                    int id, int x, int y, int width, int height) {
  HWND control =
      CreateWindowExW(extended, kind, text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                      scaled(x), scaled(y), scaled(width), scaled(height), window,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), program(), nullptr);
  if (control != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(message_font()), FALSE);
  return control;
}

void paint_picture(HWND control) {
  PAINTSTRUCT paint;
  HDC target = BeginPaint(control, &paint);
  RECT area;
  GetClientRect(control, &area);
  FillRect(target, &area, GetSysColorBrush(COLOR_BTNFACE));
  auto bitmap = reinterpret_cast<HBITMAP>(GetWindowLongPtrW(control, GWLP_USERDATA));
  BITMAP shape;
  if (bitmap != nullptr && GetObjectW(bitmap, sizeof shape, &shape) != 0) {
    const core::PixelSize drawn =
        core::fitted_size({shape.bmWidth, shape.bmHeight}, {area.right - area.left, area.bottom - area.top});
    draw_resized(target, {0, 0, drawn.width, drawn.height}, bitmap);
  }
  EndPaint(control, &paint);
}

LRESULT CALLBACK picture_procedure(HWND control, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    paint_picture(control);
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;  // the paint fills the whole area
  return DefWindowProcW(control, message, wparam, lparam);
}

// Without its class the picture stays blank, as it does for a missing bitmap.
HWND create_picture(HWND window, const ImageDefinition& image) {
  static const bool registered = register_class(picture_class, picture_procedure, false);
  if (!registered) return nullptr;
  return create_control(0, picture_class, L"", 0, window, 0, image.column, image.row, image.width,
                        image.height);
}

// A square of the window colour where a grid image is missing, so that the indexes of
// the others stay.
HBITMAP blank_image() {
  HDC screen = GetDC(nullptr);
  HBITMAP blank = CreateCompatibleBitmap(screen, image_size(), image_size());
  HDC canvas = CreateCompatibleDC(screen);
  HGDIOBJ previous = SelectObject(canvas, blank);
  RECT area{0, 0, image_size(), image_size()};
  FillRect(canvas, &area, GetSysColorBrush(COLOR_WINDOW));
  SelectObject(canvas, previous);
  DeleteDC(canvas);
  ReleaseDC(nullptr, screen);
  return blank;
}

// A grid image at the list's size; the list would cut a wider bitmap into several.
HBITMAP grid_image(const std::string& name) {
  HBITMAP drawn = artwork_bitmap(name, system_dpi());
  if (drawn == nullptr) return blank_image();
  BITMAP shape;
  if (GetObjectW(drawn, sizeof shape, &shape) != 0 && shape.bmWidth == image_size() &&
      shape.bmHeight == image_size())
    return drawn;
  HBITMAP fitted = resized_bitmap(drawn, image_size(), image_size());
  DeleteObject(drawn);
  return fitted != nullptr ? fitted : blank_image();
}

// The images are drawn as they are: no mask, no transparent colour.
HIMAGELIST image_list(const std::vector<std::string>& names) {
  HIMAGELIST images =
      ImageList_Create(image_size(), image_size(), ILC_COLOR24, static_cast<int>(names.size()), 0);
  for (const std::string& name : names) {
    HBITMAP bitmap = grid_image(name);
    ImageList_Add(images, bitmap, nullptr);
    DeleteObject(bitmap);
  }
  return images;
}

void copy_text(const std::wstring& text, LVITEMW& item) {
  if (item.pszText == nullptr || item.cchTextMax <= 0) return;
  const std::size_t room = static_cast<std::size_t>(item.cchTextMax) - 1;
  const std::size_t length = std::min(text.size(), room);
  std::copy_n(text.data(), length, item.pszText);
  item.pszText[length] = L'\0';
}

}  // namespace

bool register_class(const wchar_t* name, WNDPROC procedure, bool button_face) {
  WNDCLASSEXW kind{};
  kind.cbSize = sizeof kind;
  kind.lpfnWndProc = procedure;
  kind.hInstance = program();
  kind.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  if (button_face) kind.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  kind.lpszClassName = name;
  return RegisterClassExW(&kind) != 0;
}

// Made once; it lives as long as the process. The system gives a program aware of its
// DPI the font at that DPI already: it is not scaled again.
HFONT message_font() {
  static HFONT font = [] {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
      return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    return CreateFontIndirectW(&metrics.lfMessageFont);
  }();
  return font;
}

HBITMAP resource_bitmap(const std::string& name) {
  const std::wstring wide = to_wide(name);
  auto bitmap =
      static_cast<HBITMAP>(LoadImageW(program(), wide.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (bitmap == nullptr) {
    bitmap = static_cast<HBITMAP>(
        LoadImageW(nullptr, wide.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  }
  return bitmap;
}

Win32Control::~Win32Control() {
  if (control_ != nullptr && IsWindow(control_)) DestroyWindow(control_);
}

Win32Picture::Win32Picture(HWND window, const ImageDefinition& image)
    : Win32Control(create_picture(window, image)), bitmap_(artwork_bitmap(image.picture, system_dpi())) {
  SetWindowLongPtrW(handle(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(bitmap_));
}

Win32Picture::~Win32Picture() {
  SetWindowLongPtrW(handle(), GWLP_USERDATA, 0);
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
}

Win32Grid::Win32Grid(HWND window, int id, const GridDefinition& grid, const core::GridRows& rows)
    : Win32Control(create_control(
          WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
          WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
          window, id, grid.column, grid.row, grid.width, grid.height)),
      rows_(rows),
      on_double_click_(grid.on_double_click),
      image_count_(static_cast<int>(grid.images.size())),
      name_width_(scaled(grid.columns[1].width)) {
  const DWORD extended =
      LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_DOUBLEBUFFER;
  SendMessageW(handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
  // The list view owns the image list from here and destroys it with itself.
  SendMessageW(handle(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(image_list(grid.images)));
  for (int column = 0; column < 3; ++column) {
    const GridColumn& defined = grid.columns[static_cast<std::size_t>(column)];
    std::wstring header = to_wide(defined.header);
    LVCOLUMNW shown{};
    shown.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    shown.fmt = LVCFMT_LEFT;
    shown.cx = column == 0 ? std::max(scaled(defined.width), scaled(image_side + 2)) : scaled(defined.width);
    shown.pszText = header.data();
    shown.iSubItem = column;
    SendMessageW(handle(), LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&shown));
  }
  SetWindowSubclass(handle(), list_procedure, 0, reinterpret_cast<DWORD_PTR>(this));
  fit_name_column();
}

Win32Grid::~Win32Grid() {
  RemoveWindowSubclass(handle(), list_procedure, 0);
  // The rows go before the list view does: it must not ask for them any more.
  shown_ = 0;
  SendMessageW(handle(), LVM_SETITEMCOUNT, 0, 0);
}

LRESULT CALLBACK Win32Grid::list_procedure(HWND list, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                           DWORD_PTR grid) {
  auto& self = *reinterpret_cast<Win32Grid*>(grid);
  switch (message) {
    case WM_GETDLGCODE: {
      // The window's dialog navigation would take Enter for a default button.
      const auto* asked = reinterpret_cast<const MSG*>(lparam);
      const LRESULT wanted = DefSubclassProc(list, message, wparam, lparam);
      const bool enter = asked != nullptr && asked->message == WM_KEYDOWN && asked->wParam == VK_RETURN;
      return enter ? wanted | DLGC_WANTMESSAGE : wanted;
    }
    case WM_KEYDOWN:
    case WM_CHAR:
      if (self.key_pressed(message, wparam, lparam)) return 0;
      break;
    case WM_SIZE: {
      // Also when the vertical scroll bar comes or goes: the client area changes.
      const LRESULT done = DefSubclassProc(list, message, wparam, lparam);
      self.fit_name_column();
      return done;
    }
    default:
      break;
  }
  return DefSubclassProc(list, message, wparam, lparam);
}

bool Win32Grid::key_pressed(UINT message, WPARAM key, LPARAM details) {
  if (key != VK_SPACE && key != VK_RETURN) return false;
  // The characters of both keys would only search the rows for a name that begins with
  // a blank, or beep.
  if (message == WM_CHAR) return true;
  // A held key repeats: the mark is switched once per press.
  const bool repeated = (details & (1 << 30)) != 0;
  if (!repeated && selected() > 0) run_action(on_double_click_);
  return true;
}

void Win32Grid::fit_name_column() {
  RECT client{};
  if (!GetClientRect(handle(), &client)) return;
  const auto width_of = [&](int column) {
    return static_cast<int>(SendMessageW(handle(), LVM_GETCOLUMNWIDTH, column, 0));
  };
  const int room = client.right - client.left - width_of(0) - width_of(2);
  const int fitted = std::max(std::min(name_width_, room), 0);
  if (fitted != width_of(1)) SendMessageW(handle(), LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(fitted, 0));
}

void Win32Grid::take_in_rows() {
  const int total = static_cast<int>(rows_.size());
  if (total == shown_) return;
  shown_ = total;
  SendMessageW(handle(), LVM_SETITEMCOUNT, total, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

void Win32Grid::rows_reset() {
  select(0);
  shown_ = static_cast<int>(rows_.size());
  SendMessageW(handle(), LVM_SETITEMCOUNT, shown_, 0);
}

void Win32Grid::row_appended() {
  if (repainting_) take_in_rows();
}

void Win32Grid::row_changed(int index) {
  if (index < shown_) SendMessageW(handle(), LVM_REDRAWITEMS, index, index);
}

void Win32Grid::set_repainting(bool on) {
  repainting_ = on;
  if (on) take_in_rows();
  SendMessageW(handle(), WM_SETREDRAW, on ? TRUE : FALSE, 0);
  if (on) InvalidateRect(handle(), nullptr, TRUE);
}

int Win32Grid::selected() const {
  const auto row =
      static_cast<int>(SendMessageW(handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  return row < 0 ? 0 : row + 1;
}

void Win32Grid::select(int row) {
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  if (row >= 1 && row <= shown_) {
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(row - 1), reinterpret_cast<LPARAM>(&state));
    SendMessageW(handle(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row - 1), FALSE);
  } else {
    state.stateMask = LVIS_SELECTED;
    SendMessageW(handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  }
}

void Win32Grid::fill_cell(NMLVDISPINFOW& cell) {
  LVITEMW& item = cell.item;
  if (item.iItem < 0 || item.iItem >= shown_ || static_cast<std::size_t>(item.iItem) >= rows_.size()) return;
  const core::GridRow& row = rows_[static_cast<std::size_t>(item.iItem)];
  if ((item.mask & LVIF_IMAGE) != 0 && item.iSubItem == 0) {
    const bool listed = row.image >= 0 && row.image < image_count_;
    item.iImage = listed ? static_cast<int>(row.image) : I_IMAGENONE;
  }
  if ((item.mask & LVIF_TEXT) != 0) {
    // Column 1 shows only the image.
    copy_text(item.iSubItem == 1 ? to_wide(row.text2) : item.iSubItem == 2 ? to_wide(row.text3) : L"", item);
  }
}

LRESULT Win32Grid::notified(const NMHDR& header) {
  if (header.code == LVN_GETDISPINFOW) {
    fill_cell(*reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header)));
  } else if (header.code == NM_DBLCLK) {
    // Also below the last row, where the press has cleared the selection.
    run_action(on_double_click_);
  }
  return 0;
}

Win32Button::Win32Button(HWND window, int id, const ButtonDefinition& button)
    : Win32Control(create_control(0, WC_BUTTONW, plain_caption(button.caption), WS_TABSTOP | BS_PUSHBUTTON,
                                  window, id, button.column, button.row, button.width, button.height)),
      on_click_(button.on_click) {}

void Win32Button::show_caption(const std::string& caption) {
  SetWindowTextW(handle(), plain_caption(caption).c_str());
  UpdateWindow(handle());
}

void Win32Button::show_enabled(bool enabled) { EnableWindow(handle(), enabled ? TRUE : FALSE); }

void Win32Button::clicked() {
  // A message can click a disabled button too (BM_CLICK); the operator cannot.
  if (IsWindowEnabled(handle())) run_action(on_click_);
}

}  // namespace ui::win32
