// Running the tool's actions from Qt's event dispatch (see ui/core/kept_exception.h):
// an exception that leaves an action is kept and the window's event loop is told to
// stop.
#pragma once

#include <functional>

class QEventLoop;

namespace ui::qt {

void run_action(const std::function<void()>& action);

// Throws the exception an action left, if any (once).
void rethrow_pending();
bool exception_pending();

// Runs a window's event loop until it is told to exit (by the window's closing, or by
// an exception an action left).
void run_window_loop(QEventLoop& loop);

}  // namespace ui::qt
