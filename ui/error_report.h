// The fatal error report: what happens to an error record that the error handler does
// not absorb. An entry goes to the HTML error log beside the program file, the error
// is shown in a "Program Error" box, the windows are released, the tables closed and
// the process ends (EXITPROCESS). start_up() installs it (rt::set_fatal_report).
//
// Safe form: every value inserted into the HTML log (descriptions, file names,
// operations, paths, names and values of settings and variables) is HTML-escaped, so
// that a value from outside never becomes markup; the report's own tags are written as
// they are, and the box shows the texts unescaped.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/error/error.h"
#include "runtime/values/value.h"

namespace ui {

// The layer's name, which titles the log ("Delvoka UI Errorlog File").
inline constexpr const char* toolkit_name = "Delvoka UI";

// The report itself; it does not return. The first report of a process writes the
// full entry and shows the box; the process ends when the box is closed. A report
// raised while that box is open writes a shorter entry (no detailed section) and ends
// the process at once.
[[noreturn]] void fatal_error_report(rt::ERROR_& error);

// "Error" or "Warning", SUBSYSTEM/SUBCODE, two blanks and DESCRIPTION, then ": " and
// FILENAME (or else OPERATION) when not empty, then " (DOS Error n)" when OSCODE is not 0.
std::string ERRORMESSAGE(const rt::ERROR_& error);

// ---- The HTML error log -----------------------------------------------------------------

// Sets the log's path; an empty text sets the default, the program file's folder
// followed by "\ErrorLog.htm". The path is also the value of SET ERRORLOG.
void SETERRORLOGFILE(const std::string& path);
std::string error_log_file();

// Opens the log positioned at its end, creating it with its header and a rule line
// when it does not exist. A handle, or -1 when creating or opening failed (a failed
// creation shows "Can`t open errorlog file " and the path in a box titled "Error").
int HTML_ERRORLOG();
// Creates the file and writes the two header lines; a handle or -1.
int HTML_INI(const std::string& path, const std::string& title);
// Writes text without its trailing blanks, "<BR>" and CR LF; only for a handle above 0.
void HTML_LINETEXT(int handle, const std::string& text);
// Writes "<HR>" and CR LF.
void HTML_LINE(int handle);
// Writes "</BODY></HTML>" (no line end) and closes the file.
void HTML_END(int handle);

// "<", ">", "&" and both quotes as character references.
std::string html_escape(const std::string& text);

// ---- The entry's parts ---------------------------------------------------------------------

// Writes the detailed section (system, settings, work areas, the error record, the
// variables), at most once per process.
void ERRORLOG(int handle, const rt::ERROR_& error);

// The upper-cased text form of the detailed section: texts, numbers without blanks,
// dates through the date format, logicals ".T."/".F." (with on_off: "ON"/"OFF"),
// anything else "".
std::string STRVALUE(const rt::Value& value, bool on_off = false);

// The detail switch (on at start; the system never turns it off): the first form reads
// it, the second sets it; both return the value it had.
bool LSHOWDETAILERROR();
bool LSHOWDETAILERROR(bool on);

// Shows the "Program Error" box once per process, then releases the windows, closes
// every table and ends the process; a second call ends the process at once.
[[noreturn]] void SHOWERROR(const std::string& message, const rt::ERROR_& error);

// The start stamp that "Time from start" counts from (start_up records it), and the
// elapsed-time text: "0 days 0 hours 1 mins 5 secs".
void record_start_time();
std::string elapsed_time_text();
std::string elapsed_time_text(long long seconds);

// The program's named variables listed at the end of the detailed section. The tool's
// routines hold their state in C++, so a program names what it wants listed; by
// default nothing is.
struct ReportVariable {
  std::string name;
  rt::Value value;
  bool visible_everywhere = true;  // false: visible only below the routine that made it
};
void set_report_variables(std::function<std::vector<ReportVariable>()> provider);

}  // namespace ui
