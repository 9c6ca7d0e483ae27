// The operator's hands and eyes on the tool's real window, whichever window the build
// has (Qt, or the native Windows controls under Wine), so that one set of tests runs the
// tool in either.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app_testing {

enum class BoxButton { ok, yes, no };

// An open box as the operator reads it; texts in UTF-8.
struct OpenBox {
  std::string title;
  std::string text;
  std::vector<std::string> buttons;  // the captions of the box's own buttons (wait boxes)
};

class WindowHands {
 public:
  virtual ~WindowHands() = default;

  // The operator's steps, tried one after another from a timer of the thread inside
  // whichever loop runs (the window's, a box's); each returns true when it is done and
  // the next may begin.
  void add(std::function<bool()> step) { steps_.push_back(std::move(step)); }
  bool finished() const { return steps_.empty(); }
  // Installs the window's toolkit, starts the steps and runs the tool to its end.
  virtual void run(const std::function<void()>& tool) = 0;

  // The rows the grid shows; -1 while there is no grid.
  virtual int shown_rows() = 0;
  // The picture row n (1-based) shows in its first column: "da", "ne", "" for none.
  virtual std::string row_picture(int row) = 0;
  // A double click on row n (1-based) as the window system delivers it: a box that
  // holds the window off keeps it away.
  virtual void double_click_row(int row) = 0;
  // Lets the loop deliver what the hands did, before the step goes on.
  virtual void let_events_through() = 0;
  // Clicks a button of the main window from a fresh event: its action runs from the
  // loop, not inside the step.
  virtual void click_button(const std::string& name) = 0;
  virtual std::string caption(const std::string& button) = 0;
  virtual bool enabled(const std::string& control) = 0;
  // Whether the operator's clicks reach a control: it is enabled and no box holds the
  // window off.
  virtual bool takes_input(const std::string& control) = 0;
  // Asks the main window to close, as Alt+F4 or its close button would, from a fresh
  // event.
  virtual void ask_to_close() = 0;
  // Closes the main window; false while a box is open.
  virtual bool close_window() = 0;
  virtual bool window_visible() = 0;

  // Opens the grid's context menu on row n (1-based) as a right click does, from a fresh
  // event.
  virtual void right_click_row(int row) = 0;
  // The open context menu: its items (UTF-8, separators left out), and the item
  // `caption` chosen; false while no menu is open.
  virtual bool choose_in_menu(const std::string& caption, std::vector<std::string>& items) = 0;
  // The open file dialog: the folder it shows (system text), and the file `path` (system
  // text) typed in and opened; false while no file dialog is open.
  virtual bool open_in_file_dialog(const std::string& path, std::string& folder) = 0;

  // The open box whose text contains `part` (a message box or the wait box); false
  // while there is none.
  virtual bool find_box(const std::string& part, OpenBox& box) = 0;
  // Presses a standard button of the open message box whose text contains `part`, or
  // the one button of the wait box (any BoxButton); false while there is none.
  virtual bool press_in_box(const std::string& part, BoxButton button) = 0;

 protected:
  // Runs the first step; true when it was done.
  void try_next_step() {
    if (!steps_.empty() && steps_.front()()) steps_.pop_front();
  }

 private:
  std::deque<std::function<bool()>> steps_;
};

// The hands on the window the build has.
std::unique_ptr<WindowHands> window_hands();

}  // namespace app_testing
