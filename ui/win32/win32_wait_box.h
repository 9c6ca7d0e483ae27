// The wait box: a text and one button in a small modal window, polling until the
// awaited thing happens or the operator gives up.
#pragma once

#include <windows.h>

#include <functional>

#include "ui/boxes.h"

namespace ui::win32 {

// Shows the box inside `owner` (whose controls take no input meanwhile), or over the
// screen without one, and calls poll every interval_ms: true when poll said done, false
// when the operator pressed the button, pressed Escape or closed the box. An exception
// an action left is thrown again after the box is gone.
bool run_wait_box(HWND owner, const BoxRequest& box, const std::function<bool()>& poll, int interval_ms);

// Whether a wait box is open inside the window: the window stays until it is done.
bool holds_wait_box(HWND window);

}  // namespace ui::win32
