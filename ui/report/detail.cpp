// The detailed section of the first error entry: the machine, the runtime settings,
// the open work areas, the error record and the program's named variables.
#include <cmath>

#include "engine/db.h"
#include "runtime/error/errorsys.h"
#include "runtime/os/os.h"
#include "runtime/values/routines.h"
#include "runtime/values/settings.h"
#include "ui/error_report.h"

namespace ui {

namespace {

// Whether the detailed section is written; it starts on and changes only through
// LSHOWDETAILERROR(bool). It is a function-local static, made on the first call.
bool& detail_switch() {
  static bool on = true;
  return on;
}

// The source of the named variables. It stays empty until set_report_variables is called, and
// while it is empty write_variables writes no variable lines.
std::function<std::vector<ReportVariable>()>& variables_provider() {
  static std::function<std::vector<ReportVariable>()> provider;
  return provider;
}

// Headings are centred in 79 characters, the odd filler character on the right.
std::string heading(const std::string& text, char filler = '-') {
  // Text of 79 characters or more gets no filler. For " System Information " (20 characters) the
  // fill is 59: 29 fillers on the left and 30 on the right.
  const std::size_t fill = text.size() < 79 ? 79 - text.size() : 0;
  return std::string(fill / 2, filler) + text + std::string(fill - fill / 2, filler);
}

// Writes every line to one handle through HTML_LINETEXT, which drops trailing blanks, appends
// "<BR>" and writes nothing for a handle of 0 or less.
class Section {
 public:
  explicit Section(int handle) : handle_(handle) {}
  void line(const std::string& label, const std::string& value) {
    // Only the value is escaped; the labels are fixed text.
    HTML_LINETEXT(handle_, label + html_escape(value));
  }
  void empty() { HTML_LINETEXT(handle_, ""); }
  void title(const std::string& text, char filler = '-') {
    // Every title is followed by one empty line.
    HTML_LINETEXT(handle_, heading(text, filler));
    empty();
  }

 private:
  int handle_;
};

// The current folder without its root: POSIX has no drive letter to take off.
std::string folder_below_root(const std::string& folder) {
  // Leading slashes and backslashes are dropped: "/home/x" gives "home/x", and a folder made only
  // of separators gives "".
  const auto first = folder.find_first_not_of("/\\");
  return first == std::string::npos ? std::string() : folder.substr(first);
}

void write_system(Section& out) {
  os::Platform& platform = os::platform();
  // The same display name is both the folder shown and the path whose free disk space is asked
  // for.
  const std::string directory = os::display_name(platform.current_directory());
  out.line("Workstation name...: ", rt::GETENV("COMPUTERNAME"));
  out.line("Active user name...: ", rt::GETENV("USERNAME"));
  // Free memory is truncated to whole megabytes, while free disk space below is rounded: 1572864
  // bytes shows as 1 MB of memory but as 2 MB of disk.
  out.line("Available memory...: ",
           STRVALUE(rt::Value(static_cast<std::int64_t>(platform.free_memory_bytes() / 1048576))) + " MB");
  // Always written with an empty value.
  out.line("Current disk.......: ", "");
  out.line("Current directory..: ", folder_below_root(directory));
  const double free_mb = static_cast<double>(platform.free_disk_bytes(directory)) / 1048576.0;
  out.line("Free disk space....: ",
           STRVALUE(rt::Value(static_cast<std::int64_t>(std::llround(free_mb)))) + " MB");
  out.empty();
  out.line("Operating system...: ", platform.system_name());
  out.line("Runtime version....: ", rt::toolkit_version_text());
  // __DATE__ and __VERSION__ are fixed when this file is compiled, not when the report is written.
  out.line("Runtime build date.: ", __DATE__);
  out.line("C/C++ compiler.....: ", std::string("C++ ") + __VERSION__);
  out.line("Multi Threading....: ", "NO");
  out.empty();
  out.line("Current Work Area..: ", STRVALUE(rt::Value(static_cast<std::int64_t>(db::current_area()))));
}

void write_settings(Section& out) {
  using namespace rt::set_id;
  // One listed setting: its label, its id in rt::set_id, and whether a logical value prints as
  // ON/OFF instead of .T./.F.
  struct Line {
    const char* label;
    int setting;
    bool on_off;
  };
  // The setting -1 is not an id; the loop reads that one from SETCENTURY instead of SET.
  static const Line lines[] = {
      {"SET ALTERNATE......: ", alternate, true},      {"SET ALTFILE........: ", altfile, false},
      {"SET AUTOPEN........: ", autopen, true},        {"SET AUTORDER.......: ", autorder, false},
      {"SET AUTOSHARE......: ", autoshare, false},     {"SET CENTURY........: ", -1, true},
      {"SET COUNT..........: ", autoshare, false},     {"SET DATE FORMAT....: ", date_format, false},
      {"SET DBFLOCKSCHEME..: ", dbflockscheme, false}, {"SET DEBUG..........: ", debug, true},
      {"SET DECIMALS.......: ", decimals, false},      {"SET DEFAULT........: ", default_folder, false},
      {"SET DEFEXTENSIONS..: ", defextensions, true},  {"SET DELETED........: ", deleted, true},
      {"SET DELIMCHARS.....: ", delimchars, false},    {"SET DELIMETERS.....: ", delimiters, true},
      {"SET DIRCASE........: ", dircase, false},       {"SET DIRSEPARATOR...: ", dirseparator, false},
      {"SET EOL............: ", eol, false},           {"SET EPOCH..........: ", epoch, false},
      {"SET ERRORLOG.......: ", errorlog, false},      {"SET EXACT..........: ", exact, true},
      {"SET EXCLUSIVE......: ", exclusive, true},      {"SET EXTRA..........: ", extra, true},
      {"SET EXTRAFILE......: ", extrafile, false},     {"SET FILECASE.......: ", filecase, false},
      {"SET FIXED..........: ", fixed, true},          {"SET FORCEOPT.......: ", forceopt, true},
      {"SET HARDCOMMIT.....: ", hardcommit, true},     {"SET IDLEREPEAT.....: ", idlerepeat, true},
      {"SET LANGUAGE.......: ", language, false},      {"SET MARGIN.........: ", margin, false},
      {"SET MBLOCKSIZE.....: ", mblocksize, false},    {"SET MFILEEXT.......: ", mfileext, false},
      {"SET OPTIMIZE.......: ", optimize, true},       {"SET PATH...........: ", path, false},
      {"SET PRINTER........: ", printer, true},        {"SET PRINTFILE......: ", printfile, false},
      {"SET SOFTSEEK.......: ", softseek, true},       {"SET TRIMFILENAME...: ", trimfilename, false},
      {"SET UNIQUE.........: ", unique, true},
  };
  for (const Line& entry : lines) {
    rt::Value value = entry.setting < 0 ? rt::Value(rt::SETCENTURY()) : rt::SET(entry.setting);
    // The line-end setting is listed as the code of its first character.
    if (entry.setting == eol && value.is_text() && !value.text().empty()) {
      // For example, a line end of "\r\n" is listed as 13. An empty text keeps its value and
      // prints as empty.
      value = rt::Value(static_cast<int>(static_cast<unsigned char>(value.text()[0])));
    }
    // STRVALUE upper-cases the result, so text settings appear in capitals.
    out.line(entry.label, STRVALUE(value, entry.on_off));
  }
}

void write_work_areas(Section& out) {
  // The current area is saved so that the final DBSELECTAREA leaves it current again after the
  // loop has selected each open area in turn.
  const long long selected = db::current_area();
  for (const db::AreaSummary& area : db::open_areas()) {
    db::DBSELECTAREA(area.area);
    out.line("Work Area No ......: ", STRVALUE(rt::Value(static_cast<std::int64_t>(area.area))));
    out.line("Alias .............: ", area.alias);
    out.line("Current Recno .....: ", STRVALUE(rt::Value(static_cast<std::int64_t>(area.recno))));
    out.line("Current Filter ....: ", area.filter);
    out.line("Index Order .......: ", STRVALUE(rt::Value(static_cast<std::int64_t>(area.index_order))));
    // Every area ends with an empty line. With no open area nothing at all is written, not even
    // that line.
    out.empty();
  }
  db::DBSELECTAREA(selected);
}

// The record's fields in a fixed order; CANDEFAULT is a logical and so prints as .T. or .F.
void write_error_record(Section& out, const rt::ERROR_& error) {
  out.line("Subsystem Call ....: ", error.SUBSYSTEM());
  out.line("System Code .......: ", STRVALUE(rt::Value(static_cast<std::int64_t>(error.SUBCODE()))));
  out.line("Default Status ....: ", STRVALUE(rt::Value(error.CANDEFAULT())));
  out.line("Description .......: ", error.DESCRIPTION());
  out.line("Operation .........: ", error.OPERATION());
  out.line("Involved File .....: ", os::display_name(error.FILENAME()));
  out.line("Dos Error Code ....: ", STRVALUE(rt::Value(static_cast<std::int64_t>(error.OSCODE()))));
}

// "0d" and the date as yyyymmdd; "0d00000000" for the empty date.
std::string date_literal(const rt::Date& date) {
  // The year is padded to four digits, and the month and day to two each.
  if (date.empty()) return "0d00000000";
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d", date.year(), date.month(), date.day());
  return std::string("0d") + digits;
}

// The type letter and text form of a listed variable; false for values not listed.
bool variable_text(const rt::Value& value, char& type, std::string& text) {
  // type is set before the type check, so it holds the value's letter even when false is returned.
  type = value.type_letter();
  if (value.is_text())
    text = value.text();
  else if (value.is_number())
    text = rt::number_text(value.number());
  else if (value.is_date())
    text = date_literal(value.date());
  else if (value.is_logical())
    text = value.logical() ? ".T." : ".F.";
  else
    return false;
  return true;
}

void write_variables(int handle) {
  // Without a provider the section ends at its title.
  if (!variables_provider()) return;
  // The provider is called once, and both passes below read the same list.
  const std::vector<ReportVariable> variables = variables_provider()();
  bool below_a_routine = false;
  // Two passes: first the variables visible everywhere, then the others, each pass in the
  // provider's order.
  for (bool everywhere : {true, false}) {
    for (const ReportVariable& variable : variables) {
      char type = 'U';
      std::string text;
      // Skipped: an empty name, a name starting with '_', and a value that variable_text does not
      // list.
      if (variable.visible_everywhere != everywhere || variable.name.empty() || variable.name[0] == '_' ||
          !variable_text(variable.value, type, text)) {
        continue;
      }
      // Records whether any variable of the second pass was written.
      below_a_routine = below_a_routine || !everywhere;
      // Six blanks, then the name, TYPE, the type letter and the text in brackets; the name and
      // the text are escaped.
      HTML_LINETEXT(handle,
                    "      " + html_escape(variable.name) + " TYPE " + type + " [" + html_escape(text) + "]");
    }
  }
  // The closing empty line comes only after the second pass has written something.
  if (below_a_routine) HTML_LINETEXT(handle, "");
}

}  // namespace

bool LSHOWDETAILERROR() { return detail_switch(); }

// Returns the setting as it was before, so that a caller can restore it.
bool LSHOWDETAILERROR(bool on) {
  const bool before = detail_switch();
  detail_switch() = on;
  return before;
}

// Replaces any earlier provider; an empty function turns the variable lines off.
void set_report_variables(std::function<std::vector<ReportVariable>()> provider) {
  variables_provider() = std::move(provider);
}

void ERRORLOG(int handle, const rt::ERROR_& error) {
  // Written once per process: a second call writes nothing, even with another handle or another
  // error.
  static bool written = false;
  if (written) return;
  written = true;
  Section out(handle);
  out.empty();
  out.title(" System Information ");
  write_system(out);
  out.empty();
  out.title(" Environmental Information ");
  write_settings(out);
  out.empty();
  out.title(" Detailed Work Area Items ");
  write_work_areas(out);
  // No empty line comes before this title, because write_work_areas ends each area with one.
  out.title(" Internal Error Handling Information ");
  write_error_record(out, error);
  out.empty();
  // The variable section's title uses '+' as filler; the other titles use '-'.
  out.title(" Available Memory Variables ", '+');
  write_variables(handle);
}

}  // namespace ui
