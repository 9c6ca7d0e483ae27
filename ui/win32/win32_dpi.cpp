/*
 * Scales the tool's 96-DPI figures and artwork to the screen's DPI, which system_dpi() reads once
 * and caches. artwork_bitmap() picks the drawing, and resized_bitmap() and draw_resized() stretch
 * it with halftone filtering into a new bitmap or a device context.
 */
#include "ui/win32/win32_dpi.h"

#include "ui/win32/win32_controls.h"

namespace ui::win32 {

int system_dpi() {
  static const int dpi = [] {
    HDC screen = GetDC(nullptr);
    const int read = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return read > 0 ? read : 96;  // a screen that tells nothing is taken at 100 %
  }();
  return dpi;
}

int scaled(int pixels, int dpi) {
  const long long product = static_cast<long long>(pixels) * dpi;
  // Adding or subtracting half of 96 before the truncating division rounds half away from zero: 15
  // px at 120 DPI is 1800, and (1800+48)/96 = 19; -15 gives -19.
  return static_cast<int>(product >= 0 ? (product + 48) / 96 : (product - 48) / 96);
}

HBITMAP artwork_bitmap(const std::string& name, int dpi) {
  if (dpi > 96) {
    // At 96 DPI or below the _2x drawing is never tried.
    if (HBITMAP twice = resource_bitmap(name + "_2x")) return twice;
  }
  return resource_bitmap(name);
}

void draw_resized(HDC target, RECT area, HBITMAP bitmap) {
  BITMAP shape;
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof shape, &shape) == 0) return;
  HDC source = CreateCompatibleDC(target);
  HGDIOBJ previous = SelectObject(source, bitmap);
  SetStretchBltMode(target, HALFTONE);
  SetBrushOrgEx(target, 0, 0, nullptr);  // the halftone mode wants it set after the mode
  StretchBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, source, 0, 0,
             shape.bmWidth, shape.bmHeight, SRCCOPY);
  SelectObject(source, previous);
  DeleteDC(source);
}

HBITMAP resized_bitmap(HBITMAP source, int width, int height) {
  HDC screen = GetDC(nullptr);
  HBITMAP copy = CreateCompatibleBitmap(screen, width, height);
  HDC canvas = CreateCompatibleDC(screen);
  // The screen DC is only needed to make matching objects and is released at once.
  ReleaseDC(nullptr, screen);
  if (copy != nullptr && canvas != nullptr) {
    HGDIOBJ previous = SelectObject(canvas, copy);
    draw_resized(canvas, {0, 0, width, height}, source);
    SelectObject(canvas, previous);
  }
  if (canvas != nullptr) DeleteDC(canvas);
  return copy;
}

}  // namespace ui::win32
