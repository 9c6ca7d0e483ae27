// The wait box: a text and one button in a small modal window, polling until the
// awaited thing happens or the operator gives up.
#pragma once

#include <windows.h>

#include <functional>

#include "ui/boxes.h"

namespace ui::win32 {

// Shows the box over `owner` (which takes no input meanwhile) and calls poll every
// interval_ms: true when poll said done, false when the operator pressed the button,
// pressed Escape or closed the box. An exception an action left is thrown again after
// the box is gone.
bool run_wait_box(HWND owner, const BoxRequest& box, const std::function<bool()>& poll, int interval_ms);

}  // namespace ui::win32
