// The logs: one time-stamped line per call (LOGFILE's work), appended to a log in the
// current directory; the activity log of the purge runs.
#pragma once

#include <string>
#include <vector>

namespace delvoka {

// Appends "dd.mm.yy hh:mm:ss : " + each item followed by TAB + CR LF. Control bytes
// inside an item (a client name from the shared table, a file name in a client folder
// may hold them) are written in caret notation, as the console shows them ("^M", "^J",
// "^I", "^[" for an escape), so that every line of a log is one event and a log shown
// on a terminal cannot steer it. Never fails
// loudly: a log that cannot be created or opened loses the line. True when the whole
// line is in the file; false when it is lost or only part of it was written (a full
// disk). Most callers go on either way; a purge run does not start without its trail.
bool append_log_line(const std::string& file_name, const std::vector<std::string>& items);

// The activity log, "Delvoka.log", with one text, through LOGFILE.
bool log_activity(const std::string& text);

// How many lines of the activity log this process has lost so far, whoever wrote them:
// a purge run compares the count between two clients and stops once its trail has a gap.
long long activity_lines_lost();

}  // namespace delvoka
