// Running the tool's actions from a toolkit's event dispatch. An exception must not
// cross the toolkit's frames (Qt's, or the system's window procedures), so one that
// leaves an action is kept, and thrown again where the toolkit returns to the tool's
// own code: when "Activate" ends, or when PROCESSMESSAGES or a box returns. (In the
// tool nothing throws through an action; tests end the process by an exception.)
#pragma once

#include <functional>

namespace ui::core {

// Runs the action unless an exception is kept already. False when an exception is
// kept (the event loops should stop).
bool run_keeping_exception(const std::function<void()>& action);

// Throws the kept exception, if any (once).
void rethrow_kept_exception();
bool exception_kept();

}  // namespace ui::core
