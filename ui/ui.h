// The user-interface layer as the tool's routines see it: the main window and its
// controls, addressed by name; message boxes; the message pump; the single-instance
// guard; the shell copy; the layer's start-up and exit steps.
//
// No window toolkit shows through this header. The program chooses the toolkit once,
// before start_up(): the Qt window (ui/qt_toolkit.h), the native Windows controls
// (ui/win32_toolkit.h) or the in-memory window (ui/memory_toolkit.h), which the console
// front end and the headless tests use. All three sit behind the same name dispatch, so
// every call below behaves alike on each.
//
// Conventions of every function here:
//  - Texts (captions, grid texts, box texts, file names) are Windows-1250 bytes; the
//    toolkit converts them at the widget boundary, byte-exact for all 256 values.
//  - Window names, control names, verbs and property names are compared without
//    regard to ASCII letter case ("Klijenti" is "klijenti", "Refresh" is "refresh").
//  - Misuse raises an error record of the toolkit (severity 3, GENCODE 0, SUBCODE 0,
//    SUBSYSTEM toolkit_subsystem, DESCRIPTION ending " Program terminated.") and hands
//    it straight to the installed error handler, which in this system ends the process
//    through the fatal error report. Should a handler return, the call does nothing
//    more (GETPROPERTY then returns NIL). Misuse is: an undefined window or control
//    name ("Window: W is not defined.", "Control: C Of W Not defined."); a row that is
//    not an array of exactly three elements ("Grid.AddItem: Item size mismatch.", and
//    "Grid.Item: ..." for SETPROPERTY "item"); a verb or property the window or control
//    does not have; a non-logical "enabled"; a name defined twice; a control defined
//    outside a window definition; a grid without three columns; ENDWINDOW without
//    DEFINEWINDOW.
//  - Everything runs on the one thread that called start_up(). Actions (init, double
//    click, clicks) run synchronously inside the event loop, one at a time, except
//    where an action itself lets events through (PROCESSMESSAGES, message boxes).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/values/value.h"
#include "ui/boxes.h"

namespace ui {

// The SUBSYSTEM of the toolkit's own error records.
inline constexpr const char* toolkit_subsystem = "UI";

using Action = std::function<void()>;

// ---- Definition (in this order: DEFINEWINDOW, controls, ENDWINDOW) -------------------

struct WindowDefinition {
  std::string name;     // e.g. "Win1"
  std::string caption;  // title bar text
  int column = 0;       // screen position before any "Center"
  int row = 0;
  int width = 0;  // outer size in pixels, frame included
  int height = 0;
  std::string icon;      // icon resource name ("app"); empty or unknown: the standard icon
  bool sizable = false;  // false: fixed border, the operator cannot resize
  bool minimize_button = true;
  bool maximize_button = false;
  Action on_init;  // run once by "Activate"; may be empty
};

// Starts the definition of a top-level window; it stays hidden until "Activate". The
// controls defined next belong to it until ENDWINDOW.
void DEFINEWINDOW(const WindowDefinition& window);

// A picture. Positions and sizes of controls are pixels in the window's client area.
struct ImageDefinition {
  std::string name;
  int column = 0, row = 0, width = 0, height = 0;
  std::string picture;  // bitmap resource name ("zef"); fitted keeping its proportions
};
void DEFINEIMAGE(const ImageDefinition& image);

struct GridColumn {
  std::string header;
  int width = 0;
};

// A report-style grid: headers, grid lines, whole-row single selection (kept visible
// without focus), no sorting, no editing. The first column shows only the row's image;
// the others show texts. A row is handed over and read back as a client row: an
// rt::Array of three values, element 1 the image index (a number), elements 2 and 3
// the texts of columns 2 and 3.
struct GridDefinition {
  std::string name;
  int column = 0, row = 0, width = 0, height = 0;
  std::vector<GridColumn> columns;  // exactly three
  std::vector<std::string> images;  // the image list: bitmap resource names, index 0 first
  int value = 0;                    // row selected at definition, when the grid has it
  Action on_double_click;           // a double click anywhere in the row area
};
void DEFINEGRID(const GridDefinition& grid);

struct ButtonDefinition {
  std::string name;
  int column = 0, row = 0, width = 0, height = 0;
  std::string caption;  // single line; no hot key, not a default button
  Action on_click;      // not run while the button is disabled
};
void DEFINEBUTTON(const ButtonDefinition& button);

// Ends the window definition. The tab order is the order of definition; pictures take
// no focus.
void ENDWINDOW();

// ---- Verbs and properties -------------------------------------------------------------

// Window verbs:
//  "Center"    places the window: x = (screen width - outer width) / 2, y = (height of
//              the screen's available area - outer height) / 2, rounded toward zero.
//  "Activate"  shows the window, handles the events already queued, runs the init
//              action, gives the focus to the first control of the tab order, and runs
//              the event loop until the window is closed. Then it returns; the caller's
//              next step is the layer's exit routine (exit_routine()).
void DOMETHOD(std::string_view window, std::string_view verb);

// Control verbs. Grid: "disableupdate" (stop repainting), "enableupdate" (repaint with
// the current rows), "deleteallitems" (no rows, no selection), "additem" (argument: a
// client row, appended after the last row), "refresh" (no visible effect). Any
// control: "setfocus".
void DOMETHOD(std::string_view window, std::string_view control, std::string_view verb,
              const rt::Value& argument = rt::Value());

// Control properties read. Grid: "value" (selected row counted from 1, 0 when none),
// "itemcount", "item" with a row number (the client row; texts cut to 1023 bytes; a
// row the grid does not have reads as {0, "", ""}). Button: "caption", "enabled".
rt::Value GETPROPERTY(std::string_view window, std::string_view control, std::string_view property,
                      const rt::Value& argument = rt::Value());

// Control properties written. Grid: "value" (selects a row; 0 or a row the grid does
// not have clears the selection). Button: "caption" (shown at once), "enabled" (a
// logical; a disabled button ignores clicks).
void SETPROPERTY(std::string_view window, std::string_view control, std::string_view property,
                 const rt::Value& value);
// Grid "item", row number, client row: replaces that row (texts from elements 2 and 3,
// image from element 1). A row number the grid does not have (0, or beyond the last
// row) changes nothing.
void SETPROPERTY(std::string_view window, std::string_view control, std::string_view property,
                 const rt::Value& argument, const rt::Value& value);

// ---- Services beyond the window's own --------------------------------------------------

// Asked when the operator closes the window (close button, system menu, Alt+F4); a
// false answer keeps it open (the guard shows its own message). Without a guard the
// window closes without a question. Ending the program through the fatal error report
// does not ask.
void set_close_guard(std::string_view window, std::function<bool()> may_close);

// A command of the tool's own beyond the window's buttons, under `caption` (Windows-1250):
// the Win32 window offers it in its system menu and in its grid's context menu (right
// click, or the menu key on the grid), the Qt window in its own context menu (Qt reaches
// no window manager's system menu) and in its grid's, the in-memory window to its
// operator. Choosing it runs `action` from the event loop, as a click runs a button's. A
// window has one such command: a later call replaces it, and an empty action takes it
// away, so that no menu offers what the tool cannot do.
void set_window_command(std::string_view window, std::string caption, Action action);

// A modal box with a text and one button (the tool passes "Odustani"). It calls poll
// about every 25 ms; when poll returns true the box closes and wait_box returns true;
// when the operator presses the button (or closes the box) it returns false without
// calling poll again. While the box is open the windows behind it repaint but take no
// input. poll runs on the user-interface thread and must not block.
bool wait_box(const std::string& text, const std::string& button_caption, const std::function<bool()>& poll);

// ---- Message boxes ------------------------------------------------------------------------

// Options after the message. title: nullopt gives the kind's own title ("Information",
// "Stop", "Alert"; empty for MSGYESNO and MSGBOX). The box is modal for the whole
// program (system-modal where the platform has it) and stays on top unless the caller
// says otherwise. default_no applies to MSGYESNO only. The icon is always the kind's
// own (the tool never passes another).
struct BoxOptions {
  std::optional<std::string> title;
  bool system_modal = true;
  bool topmost = true;
  bool default_no = false;
};

// The message: a text as it is (line breaks included), an array as the texts of its
// elements joined without separator, any other value as its text form. Each box blocks
// the caller until it is closed; the windows behind it repaint but take no input. The
// OK boxes return 1, the number of the OK button.
int MSGINFO(const rt::Value& message, const BoxOptions& options = {});
int MSGSTOP(const rt::Value& message, const BoxOptions& options = {});
int MSGEXCLAMATION(const rt::Value& message, const BoxOptions& options = {});
int MSGBOX(const rt::Value& message, const BoxOptions& options = {});
// Yes and No, Yes the default; the box closes only through one of them. True for Yes.
bool MSGYESNO(const rt::Value& message, const BoxOptions& options = {});

// The platform's own dialog for opening one existing file (see FileChoice), modal like
// the boxes: the chosen file's full path as the OS layer takes it, nullopt when the
// operator cancels.
std::optional<std::string> choose_file(const FileChoice& choice);

// Handles every event already waiting (so the window repaints and queued clicks and
// double clicks run their actions) and returns as soon as none is left.
void PROCESSMESSAGES();

// Ends the process at once (through os::end_process, which tests observe): no exit
// routine runs and no table is closed. The status is 0, as the window program's is for
// every end, unless a front end has given the layer its own (set_exit_status).
[[noreturn]] void EXITPROCESS();

// Where the status of every end the layer makes comes from (EXITPROCESS, and so the exit
// routine, the refused second copy and the fatal error report). It is asked at the
// moment the process ends, so that a front end that reports how the run went (the
// console) counts everything up to that moment, also when the end comes in the middle of
// a routine. Empty: 0. Returns the provider it replaces.
using ExitStatus = std::function<int()>;
ExitStatus set_exit_status(ExitStatus status);

// Rebuilds the table of standard messages for the current language (English).
void INITMESSAGES();
// Standard message n (4 is "Program Already Running"); "" for a number without one.
std::string standard_message(int number);

// ---- Single instance ------------------------------------------------------------------------

// True when, at start-up, another process of the same program file was running for
// this user. Computed once by start_up().
bool another_instance();
// The program file whose path names the guard; by default the running one. A second
// program that must exclude the first (the console front end beside the window
// program) names the first one here before start_up().
void set_guarded_program(std::string program_path);
// The multiple-instances setting (SET MULTIPLE). Setting it to false while another
// instance runs shows "Program Already Running" in a "Stop" box and, once the operator
// has pressed OK, ends the process (EXITPROCESS).
void SETMULTIPLE(bool allowed);

// ---- Shell copy -------------------------------------------------------------------------------

// The shell's file operation, for copies (operation 2): sources and targets are one
// path or arrays of paths, paired in order; a target that is an existing folder
// receives the source under its own name. Each copy overwrites without asking,
// creates missing target folders, reads a source that this or another program holds
// open in shared mode, writes a temporary file beside the target and renames it over
// the target with the target's owner and permissions (a crash leaves the old or the
// new file), and fails without touching the target while another program has it
// open. Returns 0 only when every copy is on disk, otherwise the Windows code of the
// first failure (the later pairs are not tried). Operations other than copy are not
// supported and return 120; owner and flags (the tool passes 0 and 528) are accepted
// and do not change the behaviour: no progress or error dialog is shown.
int SHELLFILES(long long owner, const rt::Value& sources, const rt::Value& targets,
               const rt::Value& operation = rt::Value(), const rt::Value& flags = rt::Value());

// ---- The layer's start-up and exit ---------------------------------------------------------------

// Run once after rt::ERRORSYS() and before MAIN, with a toolkit installed: records the
// start time (for "Time from start"), enables the HTML error log, chooses the runtime
// code page from the user's language, loads the standard messages, probes the
// single-instance guard (named from the program file's full path; held until the
// process ends, released by the operating system however it ends), sets the HTML error
// log beside the program file, and installs the fatal error report with
// rt::set_fatal_report.
void start_up();

// The exit routine: ends the process at once (EXITPROCESS), before any table is closed.
[[noreturn]] void exit_routine();

}  // namespace ui
