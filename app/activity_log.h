// LOGFILE: one time-stamped line per call, appended to a log in the current directory.
#pragma once

#include <string>
#include <vector>

namespace delvoka {

// Appends "dd.mm.yy hh:mm:ss : " + each item followed by TAB + CR LF. Never fails
// loudly: a log that cannot be created or opened loses the line.
void LOGFILE(const std::string& file_name, const std::vector<std::string>& items);

// The activity log, "Delvoka.log", with one text.
void log_activity(const std::string& text);

// A text as it may stand in one log line: carriage returns and line feeds (which a
// client name from the shared table may hold) are written as "^M" and "^J", so that
// every line of a log is one event.
std::string one_line(const std::string& text);

}  // namespace delvoka
