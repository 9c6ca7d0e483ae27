// Clients whose removal a purge run started and never finished: the tool was killed, or
// the machine stopped, after the line that names the client and before its closing line.
#pragma once

namespace delvoka {

// Reads the activity log and names each such client in the log and to the operator,
// with the module folders it still has. The line written closes the client's start
// line, so each is told once. Nothing is told when the log cannot be read.
void report_unfinished_removals();

}  // namespace delvoka
