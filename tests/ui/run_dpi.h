// The DPI a test run of the Win32 window gave its Wine prefix (DELVOKA_TEST_DPI; 96, that
// is 100 %, when unset; see tests/ui/CMakeLists.txt), and what becomes of a figure the
// tool defines in pixels at 96 DPI in a window at that DPI: rounded to the nearest pixel,
// a half up.
#pragma once

#include <cstdlib>

namespace ui_testing {

inline int run_dpi() {
  const char* given = std::getenv("DELVOKA_TEST_DPI");
  const int dpi = given != nullptr ? std::atoi(given) : 0;
  return dpi > 0 ? dpi : 96;
}

inline int at_run_dpi(int pixels) { return (pixels * run_dpi() + 48) / 96; }

}  // namespace ui_testing
