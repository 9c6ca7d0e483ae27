// The operator's side of each toolkit, so that one set of tests holds every window to
// the same contract.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ui_testing {

enum class Key { space, enter };

// The menus that offer the window's command: the window's system menu (Qt's window: its
// own context menu), and the grid's context menu (a right click on a row).
enum class Menu { window, grid };

// A control's place in the window's client area.
struct Place {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Place&) const = default;
};
inline void PrintTo(const Place& place, std::ostream* out) {
  *out << place.width << "x" << place.height << " at " << place.left << "," << place.top;
}

class Screen {
 public:
  virtual ~Screen() = default;
  virtual const char* name() const = 0;
  // Installs the toolkit; the event loop of "Activate" will run `in_loop` and then
  // close the window as the operator would.
  virtual void install(std::function<void()>& in_loop) = 0;
  // Called at the end of the window's init action: the event loop comes next.
  virtual void init_done() {}
  // Double-clicks grid row n (1-based); 0 is the empty area below the last row.
  virtual void double_click_row(int row) = 0;
  virtual void click_button(const std::string& name) = 0;
  // Closes the main window with its close button; false when it stayed open.
  virtual bool close_window() = 0;
  virtual bool window_visible() = 0;
  virtual std::string focused_control() = 0;
  // Outer position of the main window.
  virtual int window_left() = 0;
  virtual int window_top() = 0;
  // The screen "Center" places the window on: width and available height.
  virtual int screen_width() = 0;
  virtual int available_height() = 0;
  // Queues a double click on row n that the next PROCESSMESSAGES delivers.
  virtual void queue_double_click(int row) = 0;
  // Clicks grid row n and presses the key there, as a held key repeats it when
  // `repeated`; false when the toolkit has no keyboard.
  virtual bool press_key_on_row(int row, Key key, bool repeated) = 0;
  // Presses Enter on the next message box that opens, as the operator's keyboard would;
  // false when the toolkit has no keyboard.
  virtual bool press_enter_on_next_box() = 0;
  // Opens a menu as the operator does and returns its items (UTF-8, separators left
  // out); chooses the item `choose` when it is there, otherwise closes the menu. The
  // in-memory window's menus hold its command alone.
  virtual std::vector<std::string> open_menu(Menu menu, const std::string& choose) = 0;

  // Whether the toolkit draws the window: the in-memory window has no places, pictures,
  // keyboard or scrolling, and takes every row in at once.
  virtual bool draws() const = 0;
  // A figure the window defines in pixels at 96 DPI, as this window shows it: the Win32
  // window at the test run's DPI, the others as defined (Qt's offscreen screen is at 96).
  virtual int scaled(int pixels) const { return pixels; }
  // Drawn windows only: where a control sits; Tab where the focus is; the picture grid
  // row n (1-based) shows in its first column ("" for none); the last row brought into
  // view, and the row then shown lowest (1-based).
  virtual Place place(const std::string& control) = 0;
  virtual void press_tab() = 0;
  virtual std::string row_picture(int row) = 0;
  virtual int scroll_to_end() = 0;
  // What the operator sees: whether a control takes clicks, a button's caption, the
  // rows the grid shows, and the text of row n (1-based) in column c (1-based). Texts
  // in UTF-8.
  virtual bool enabled(const std::string& control) = 0;
  virtual std::string caption(const std::string& button) = 0;
  virtual int shown_rows() = 0;
  virtual std::string cell_text(int row, int column) = 0;
};

std::unique_ptr<Screen> memory_screen();
std::unique_ptr<Screen> qt_screen();
std::unique_ptr<Screen> win32_screen();

}  // namespace ui_testing
