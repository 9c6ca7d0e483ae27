// What the Win32 window shows, read back from the window system: for the screenshot
// kept for review and for tests that look at pixels.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ui_testing {

// Pixels as 0xRRGGBB, row by row from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The whole window, its frame included, as it is on the screen now.
Picture capture_window(HWND window);

// The picture as a PNG file (8-bit RGB); false when the file cannot be written.
bool save_png(const Picture& picture, const std::string& path);

}  // namespace ui_testing
