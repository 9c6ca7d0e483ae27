// The tool's start-up (MAIN's work): settings, single instance, the client table beside
// the program (brought to the current layout), its shared open in work area 1, the
// report of removals a former run left unfinished, the main window and its event loop.
#pragma once

namespace delvoka {

// Returns when the tool ends: the operator closed the window, or a start-up step stopped
// it (the operator has been told).
void run_tool();

}  // namespace delvoka
