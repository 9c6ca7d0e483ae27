// The Windows message loop of the toolkit, and the tool's actions run from window
// procedures (an exception that leaves an action is kept, see ui/core/kept_exception.h).
#pragma once

#include <windows.h>

#include <functional>

namespace ui::win32 {

// Runs an action from a window procedure; a kept exception stops every loop below.
void run_action(const std::function<void()>& action);

// Marks a window of the toolkit whose controls take Tab, Shift+Tab, Space and Enter as
// in a dialog (a top-level window, or a box inside one).
void mark_navigable(HWND window);

// Removes one message that is waiting, or waits for one, and dispatches it. False on
// WM_QUIT (which is posted again for the loop outside).
bool dispatch_next(bool wait);

// Dispatches messages until `done` says so, the thread is told to quit or an action
// left an exception; then throws that exception.
void run_until(const std::function<bool()>& done);

// Dispatches every message already waiting, then throws an exception an action left.
void process_waiting();

}  // namespace ui::win32
