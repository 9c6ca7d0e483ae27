// The fatal error report: the log entry first, written completely and closed, then the
// box, then the end of the process.
#include "engine/db.h"
#include "runtime/error/callstack.h"
#include "runtime/os/os.h"
#include "runtime/values/routines.h"
#include "ui/core/registry.h"
#include "ui/error_report.h"
#include "ui/ui.h"

namespace ui {

namespace {

const char* const line_end = "\r\n";

}  // namespace

void fatal_error_report(rt::ERROR_& error) {
  const int handle = HTML_ERRORLOG();
  const std::string message = ERRORMESSAGE(error);
  HTML_LINETEXT(handle,
                "<p class=\"updated\">Application: " + html_escape(os::display_name(rt::ZQ_PROGNAME())));
  HTML_LINETEXT(handle, "Date: " + rt::DTOC(rt::DATE()) + "  " + "Time: " + rt::TIME());
  HTML_LINETEXT(handle, "Time from start: " + elapsed_time_text());
  HTML_LINETEXT(handle, html_escape(message) + "</p>");
  std::string detailed = message + line_end + line_end;
  for (const rt::ActiveRoutine& routine : rt::active_routines()) {
    const std::string called =
        "Called from " + routine.name + "(" + std::to_string(routine.line) + ")" + line_end;
    detailed += called;
    HTML_LINETEXT(handle, html_escape(called));
  }
  if (LSHOWDETAILERROR()) ERRORLOG(handle, error);
  HTML_LINE(handle);
  HTML_END(handle);
  SHOWERROR(LSHOWDETAILERROR() ? detailed : message, error);
}

void SHOWERROR(const std::string& message, const rt::ERROR_& /*error*/) {
  static bool shown = false;
  // A further error while the box is open (raised by an event its loop dispatched).
  if (shown) EXITPROCESS();
  shown = true;
  MSGSTOP(rt::Value(message), {.title = "Program Error", .system_modal = false, .topmost = true});
  // The tool's windows have no release actions, so none can run from here on.
  core::release_all_windows();
  db::DBCLOSEALL();
  EXITPROCESS();
}

}  // namespace ui
