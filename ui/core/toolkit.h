// What the name dispatch needs from a window toolkit. The dispatch owns the state the
// tool reads back (grid rows, button captions and flags, the close guard); a toolkit
// shows that state and reports what the operator does (selection, focus, clicks,
// closing). Three toolkits implement it: Qt Widgets (ui/qt), the native Windows controls
// (ui/win32) and the in-memory window (ui/memory).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/boxes.h"
#include "ui/core/grid_rows.h"
#include "ui/ui.h"

namespace ui::core {

class ControlPort {
 public:
  virtual ~ControlPort() = default;
  virtual void set_focus() = 0;
  virtual bool has_focus() const = 0;
};

// A grid shows the rows of a GridRows store that the dispatch owns and changes; the
// dispatch tells the grid about every change right after making it.
class GridPort : public virtual ControlPort {
 public:
  virtual void rows_reset() = 0;
  virtual void row_appended() = 0;
  virtual void row_changed(int index) = 0;  // 0-based
  // Off: changes are not painted (and may be taken in later, all at once); on: the
  // grid shows the rows as they are now.
  virtual void set_repainting(bool on) = 0;
  virtual bool repainting() const = 0;
  // Selected row counted from 1, 0 when none.
  virtual int selected() const = 0;
  // Selects row n (1-based); 0 or a row the grid does not have clears the selection.
  virtual void select(int row) = 0;
};

class ButtonPort : public virtual ControlPort {
 public:
  virtual void show_caption(const std::string& caption) = 0;
  virtual void show_enabled(bool enabled) = 0;
};

struct ScreenArea {
  int left = 0;
  int top = 0;
  int width = 0;             // of the whole screen
  int available_height = 0;  // the screen less the task bar
};

// What a window asks of the dispatch while it runs.
struct WindowHooks {
  std::function<bool()> may_close;    // the close guard's answer (true without a guard)
  std::function<void()> run_command;  // the window's command chosen (nothing without one)
};

class WindowPort {
 public:
  virtual ~WindowPort() = default;

  // Controls are created in the order of definition, which is the tab order. The
  // returned ports belong to the caller and are destroyed before the window port.
  virtual std::unique_ptr<ControlPort> add_image(const ImageDefinition& image) = 0;
  virtual std::unique_ptr<GridPort> add_grid(const GridDefinition& grid, const GridRows& rows) = 0;
  virtual std::unique_ptr<ButtonPort> add_button(const ButtonDefinition& button) = 0;
  virtual void end_definition() = 0;
  // The window's command (see set_window_command) as its menus offer it: its caption
  // (Windows-1250), or none for an empty caption. Choosing it calls hooks.run_command.
  virtual void offer_command(const std::string& caption) = 0;

  virtual ScreenArea screen() const = 0;
  virtual int outer_width() const = 0;
  virtual int outer_height() const = 0;
  virtual void move_to(int x, int y) = 0;  // outer position

  virtual void show() = 0;
  // Runs the event loop until the window is closed.
  virtual void run_until_closed() = 0;
  // Closes and hides the window without asking the close guard.
  virtual void release() = 0;
};

class Toolkit {
 public:
  virtual ~Toolkit() = default;
  // The toolkit's own name, as the fatal error report shows it ("Qt 6").
  virtual std::string name() const = 0;
  virtual std::unique_ptr<WindowPort> create_window(const WindowDefinition& window, WindowHooks hooks) = 0;
  virtual BoxResponder& own_boxes() = 0;
  virtual void process_messages() = 0;
};

// Replaces the toolkit in force; every window defined so far is released first.
void install_toolkit(std::unique_ptr<Toolkit> toolkit);
// The toolkit in force; the in-memory toolkit (terminal boxes) when none was installed.
Toolkit& toolkit();
// The responder in front (install_box_responder), else the toolkit's own.
BoxResponder& boxes();

}  // namespace ui::core
