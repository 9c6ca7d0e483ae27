// The Win32 window at the system DPI. The test run holds it to this at 96 DPI and, in a
// Wine prefix of its own, at 144 (150 %; see tests/ui/CMakeLists.txt), where the window
// contract's places are scaled too: what the contract cannot see (the outer size, the
// columns, the font, the pictures, the wait box) is scaled by the same factor. (Wine
// tells every program the system DPI, aware or not; the manifest's declaration, which
// Windows heeds, is read by tests/platforms/windows_resources.py.)
#include <windows.h>
// After <windows.h>, which it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/support/win32_access.h"
#include "tests/ui/run_dpi.h"
#include "tests/ui/ui_fixture.h"
#include "tests/ui/win32_capture.h"
#include "ui/memory_toolkit.h"
#include "ui/ui.h"
#include "ui/win32/win32_dpi.h"
#include "ui/win32_toolkit.h"

namespace {

using ui_testing::at_run_dpi;
using ui_testing::run_dpi;

HWND control(const char* name) { return ui::win32::control_handle("Win1", name); }
HWND grid() { return control("Klijenti"); }

// The figures at 100, 125, 150 and 200 %: to the nearest pixel, a half away from zero.
TEST(Win32Scaling, AFigureAt96DpiScalesToTheNearestPixel) {
  const struct {
    int pixels, dpi, scaled;
  } cases[] = {{16, 96, 16},    {16, 120, 20},   {16, 144, 24},     {16, 192, 32}, {407, 96, 407},
               {407, 120, 509}, {407, 144, 611}, {-407, 144, -611}, {1, 144, 2},   {0, 144, 0}};
  for (const auto& figure : cases) {
    EXPECT_EQ(ui::win32::scaled(figure.pixels, figure.dpi), figure.scaled)
        << figure.pixels << " at " << figure.dpi;
  }
}

class Win32AtTheSystemDpi : public ::testing::Test {
 protected:
  void SetUp() override {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(dpi, run_dpi()) << "the DPI the test run set for the Wine prefix";
    ui::win32::install();
    ui_testing::define_main_window();
    window = ui::win32::window_handle("Win1");
  }
  void TearDown() override { ui::memory::install({}); }

  HWND window = nullptr;
};

TEST_F(Win32AtTheSystemDpi, TheWindowAndTheColumnsScale) {
  RECT outer{};
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.right - outer.left, at_run_dpi(400));
  EXPECT_EQ(outer.bottom - outer.top, at_run_dpi(480));
  const int defined[] = {50, 260, 40};
  for (int column = 0; column < 3; ++column) {
    EXPECT_EQ(SendMessageW(grid(), LVM_GETCOLUMNWIDTH, column, 0), at_run_dpi(defined[column])) << column;
  }
}

// The system's message font as the system gives it at 96 DPI, scaled: the letters grow
// with the controls, and no control keeps a font of 100 %.
TEST_F(Win32AtTheSystemDpi, EveryControlsFontIsTheMessageFontScaled) {
  NONCLIENTMETRICSW at_96{};
  at_96.cbSize = sizeof at_96;
  ASSERT_TRUE(SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof at_96, &at_96, 0, 96));
  const int expected = at_run_dpi(std::abs(at_96.lfMessageFont.lfHeight));
  for (const char* name : {"Klijenti", "Btn1", "Btn2"}) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control(name), WM_GETFONT, 0, 0));
    LOGFONTW shown{};
    ASSERT_NE(GetObjectW(font, sizeof shown, &shown), 0) << name;
    EXPECT_EQ(std::abs(shown.lfHeight), expected) << name;
    EXPECT_STREQ(shown.lfFaceName, at_96.lfMessageFont.lfFaceName) << name;
  }
}

// An image of the list as the list draws it.
ui_testing::Picture list_image(HIMAGELIST images, int index, int size) {
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = size;
  format.bmiHeader.biHeight = -size;  // top-down
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC canvas = CreateCompatibleDC(nullptr);
  HBITMAP target = CreateDIBSection(canvas, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(canvas, target);
  ImageList_Draw(images, index, canvas, 0, 0, ILD_NORMAL);
  GdiFlush();
  ui_testing::Picture picture{size, size, {}};
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  for (int i = 0; i < size * size; ++i) picture.pixels.push_back(pixels[i] & 0xFFFFFF);
  SelectObject(canvas, previous);
  DeleteObject(target);
  DeleteDC(canvas);
  return picture;
}

bool green(std::uint32_t pixel) {
  const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
  return red < 90 && green > 170 && blue < 90;
}

// The check mark's green: its leftmost and rightmost columns (-1 for none).
std::pair<int, int> green_columns(const ui_testing::Picture& picture) {
  int left = -1, right = -1;
  for (int x = 0; x < picture.width; ++x) {
    for (int y = 0; y < picture.height; ++y) {
      if (!green(picture.at(x, y))) continue;
      if (left < 0) left = x;
      right = x;
    }
  }
  return {left, right};
}

// The marks fill an image of the scaled size whole: the check lies where it was drawn,
// from about an eighth of the width to seven eighths, none of it cut off.
TEST_F(Win32AtTheSystemDpi, TheMarksImagesAreTheirDrawingsAtTheScaledSize) {
  const auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(grid(), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
  const int size = at_run_dpi(16);
  int width = 0, height = 0;
  ASSERT_TRUE(ImageList_GetIconSize(images, &width, &height));
  EXPECT_EQ(width, size);
  EXPECT_EQ(height, size);
  ASSERT_EQ(ImageList_GetImageCount(images), 2) << "one image a mark";
  EXPECT_EQ(green_columns(list_image(images, 0, size)), std::make_pair(-1, -1)) << "ne: no check";
  const auto [left, right] = green_columns(list_image(images, 1, size));
  EXPECT_GE(left, size / 16) << "da";
  EXPECT_LE(left, size / 4) << "da";
  EXPECT_GE(right, size * 3 / 4) << "da";
  EXPECT_LT(right, size - size / 16) << "da: the check's end is not cut off";
}

// Above 100 % the banner comes from its double-size drawing, fitted to the scaled
// picture: drawn from the top left, the dark red line near its foot, the button face
// below it.
TEST_F(Win32AtTheSystemDpi, TheBannerIsTheDrawingForTheDpiFittedToThePicture) {
  const SIZE drawing = ui::win32::picture_drawing_size("Win1", "img1");
  const int times = run_dpi() > 96 ? 2 : 1;
  EXPECT_EQ(drawing.cx, 408 * times);
  EXPECT_EQ(drawing.cy, 54 * times);
  ShowWindow(window, SW_SHOW);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const ui_testing::Picture banner = ui_testing::capture_window(control("img1"));
  ASSERT_EQ(banner.width, at_run_dpi(407));
  ASSERT_EQ(banner.height, at_run_dpi(54));
  const std::uint32_t line = banner.at(100, at_run_dpi(51));
  EXPECT_GT((line >> 16) & 0xFF, 2 * ((line >> 8) & 0xFF)) << "the banner's dark red line";
  const std::uint32_t face = GetSysColor(COLOR_BTNFACE);
  const std::uint32_t face_rgb = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
  EXPECT_EQ(banner.at(100, banner.height - 1), face_rgb) << "below the fitted drawing";
}

// The wait box inside the window: its button at the scaled size, its text in the
// message font the controls have.
TEST_F(Win32AtTheSystemDpi, TheWaitBoxScales) {
  ShowWindow(window, SW_SHOW);
  RECT button{};
  HFONT text_font = nullptr;
  EXPECT_TRUE(ui::wait_box("Waiting.", "Odustani", [&] {
    HWND box = FindWindowExW(window, nullptr, L"DelvokaWaitBox", nullptr);
    GetWindowRect(FindWindowExW(box, nullptr, L"Button", nullptr), &button);
    text_font = reinterpret_cast<HFONT>(
        SendMessageW(FindWindowExW(box, nullptr, L"Static", nullptr), WM_GETFONT, 0, 0));
    return true;
  }));
  EXPECT_EQ(button.right - button.left, at_run_dpi(96));
  EXPECT_EQ(button.bottom - button.top, at_run_dpi(24));
  EXPECT_EQ(text_font, reinterpret_cast<HFONT>(SendMessageW(control("Btn1"), WM_GETFONT, 0, 0)));
}

}  // namespace
