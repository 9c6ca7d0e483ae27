// The HTML error log: one header when the file is created, then entries appended, each
// ending with "</BODY></HTML>" so that the file is a page after every entry.
#include "runtime/error/errorsys.h"
#include "runtime/files/fileio.h"
#include "runtime/values/routines.h"
#include "runtime/values/settings.h"
#include "ui/error_report.h"
#include "ui/ui.h"

namespace ui {

namespace {

// Line ends are CR LF on every platform.
const char* const line_end = "\r\n";

const char* const style =
    "<style> body{ font-family: sans-serif;background-color: #ffffff;font-size: 75%;color: #000000;}"
    "h1{font-family: sans-serif;font-size: 150%;color: #0000cc;font-weight: bold;background-color: #f0f0f0;}"
    ".updated{font-family: sans-serif;color: #cc0000;font-size: 110%;}"
    ".normaltext{font-family: sans-serif;font-size: 100%;color: #000000;font-weight: normal;text-transform: "
    "none;text-decoration: none;}</style>";

// Only spaces are removed; tabs and other blanks stay.
std::string without_trailing_blanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

std::string html_escape(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  // Each byte is handled on its own, so bytes above 127 pass through unchanged.
  for (char c : text) {
    switch (c) {
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '&':
        escaped += "&amp;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

void SETERRORLOGFILE(const std::string& path) {
  // An empty path chooses ErrorLog.htm in the program's folder, joined with a backslash.
  const std::string chosen = path.empty() ? rt::CFILEPATH(rt::ZQ_PROGNAME()) + "\\ErrorLog.htm" : path;
  rt::SET(rt::set_id::errorlog, rt::Value(chosen));
}

std::string error_log_file() { return rt::setting_text(rt::set_id::errorlog); }

int HTML_INI(const std::string& path, const std::string& title) {
  const int handle = rt::FCREATE(path);
  // A failed create returns -1, and the line writers then write nothing.
  if (handle <= 0) return -1;
  rt::FWRITE(handle, "<HTML><HEAD><TITLE>" + title + "</TITLE></HEAD>" + style + "<BODY>" + line_end);
  rt::FWRITE(handle,
             "<H1 Align=Center>" + title + "<br>" + rt::toolkit_version_text() + "</H1><BR>" + line_end);
  return handle;
}

int HTML_ERRORLOG() {
  const std::string path = error_log_file();
  // A new file gets the header and a rule; an existing file is appended to.
  if (!rt::FILE(path)) {
    const int handle = HTML_INI(path, std::string(toolkit_name) + " Errorlog File");
    if (handle > 0) {
      HTML_LINE(handle);
    } else {
      // The box names the path. The -1 is still returned, so later writes to it do nothing.
      MSGSTOP(rt::Value("Can`t open errorlog file " + path), {.title = "Error", .system_modal = false});
    }
    return handle;
  }
  const int handle = rt::FOPEN(path, rt::fo::read_write);
  if (handle <= 0) return -1;
  // Origin 2 is the file's end, so a new entry follows the closing tags of the previous one.
  rt::FSEEK(handle, 0, 2);
  return handle;
}

void HTML_LINETEXT(int handle, const std::string& text) {
  // A handle of 0 or less writes nothing, so callers need not check the result of HTML_ERRORLOG.
  if (handle > 0) rt::FWRITE(handle, without_trailing_blanks(text) + "<BR>" + line_end);
}

void HTML_LINE(int handle) {
  if (handle > 0) rt::FWRITE(handle, std::string("<HR>") + line_end);
}

void HTML_END(int handle) {
  if (handle <= 0) return;
  // No line end follows the closing tags. The handle is closed here and must not be used again.
  rt::FWRITE(handle, "</BODY></HTML>");
  rt::FCLOSE(handle);
}

}  // namespace ui
