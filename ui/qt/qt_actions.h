// Running the tool's actions from Qt's event dispatch. An exception must not cross
// Qt's frames, so one that leaves an action is kept, the window's event loop is told
// to stop, and the exception is thrown again where the toolkit returns to the tool's
// own code: when "Activate" ends, or when PROCESSMESSAGES or a box returns. (In the
// tool nothing throws through an action; tests end the process by an exception.)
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
