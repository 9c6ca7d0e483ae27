// The in-memory toolkit: windows whose grid rows, captions, enabled flags, selection
// and focus live in memory, driven by an operator script instead of a screen. The
// console front end and the headless application tests use it; it runs the same name
// dispatch as the Qt window, so DOMETHOD, GETPROPERTY and SETPROPERTY behave alike.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "ui/boxes.h"

namespace ui::memory {

class Operator;

// The operator's part of "Activate": it runs after the init action and the focus, and
// the window closes when it returns.
using EventLoop = std::function<void(Operator&)>;

struct Options {
  EventLoop event_loop;           // empty: the window closes as soon as it is activated
  BoxResponder* boxes = nullptr;  // the toolkit's own boxes; nullptr: the terminal
  // Runs at every PROCESSMESSAGES before the queued events: where a long action (the
  // purge run, between two clients) lets the front end step in.
  std::function<void()> between_events;
  int screen_width = 1024;     // the screen "Center" places the window on
  int available_height = 738;  // the screen less the task bar
};

// Installs the in-memory toolkit (replacing any toolkit and every window defined so far).
void install(Options options);

// The operator's hands and eyes on one window of the in-memory toolkit. Window and
// control names are matched as DOMETHOD matches them; an undefined one raises the same
// error record.
class Operator {
 public:
  explicit Operator(std::string window) : window_(std::move(window)) {}

  // Clicks row n of a grid (1-based); a row the grid does not have is the empty area
  // below the rows, which clears the selection.
  void select(std::string_view grid, int row) const;
  // Clicks and then double-clicks row n (or the empty area) and runs the grid's
  // double-click action.
  void double_click(std::string_view grid, int row) const;
  // Clicks a button: runs its action when it is enabled. True when the action ran.
  bool click(std::string_view button) const;
  // Closes the window as the close button does; false when the close guard refused.
  bool close() const;
  // The caption of the window's command as its menus would offer it (Windows-1250), ""
  // when it offers none; choosing it runs its action: false when none is on offer.
  std::string command() const;
  bool choose_command() const;
  // Queues an event that the next PROCESSMESSAGES (inside a running action) handles.
  void post(std::function<void(const Operator&)> event) const;

  bool visible() const;
  int left() const;  // outer position, after "Center"
  int top() const;
  std::string focused_control() const;                // "" when none
  bool repainting(std::string_view grid) const;       // false after "disableupdate"
  std::string picture(std::string_view image) const;  // the image's resource name

 private:
  std::string window_;
};

// Answers boxes on a terminal (texts converted to UTF-8, control characters shown as
// "?"): prints each box and reads a line. An OK box takes any line. A Yes/No box reads
// until a line is an answer (da, d, yes, y or ne, n, no, any case); an empty line is no
// answer, since a stray Enter must not start a purge; the end of input answers No. A
// wait box prints its text and polls until poll returns true, or gives up (as the
// box's button would) after give_up_after_ms when that is set, or at once on Ctrl+C
// while the front end holds it (os::HeldInterrupt). A file choice prints its title,
// folder and filter and reads a path (system text) as the chosen file; an empty line or
// the end of input cancels it.
class TerminalBoxes final : public BoxResponder {
 public:
  TerminalBoxes(std::istream& in, std::ostream& out) : in_(in), out_(out) {}
  BoxAnswer show(const BoxRequest& box) override;
  bool wait(const BoxRequest& box, const std::function<bool()>& poll) override;
  std::optional<std::string> choose_file(const FileChoice& choice) override;
  int poll_interval_ms = 25;
  int give_up_after_ms = 0;  // 0: wait as long as it takes

 private:
  std::istream& in_;
  std::ostream& out_;
};

}  // namespace ui::memory
