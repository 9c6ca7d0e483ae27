/*
 * Provides the in-memory screen for the shared UI tests. install sets up the memory toolkit on a
 * fixed 1001 x 735 screen, with an event loop that runs the test's callback and then closes the
 * window. The Screen methods act through an Operator bound to window "Win1". Actions the memory
 * toolkit does not have (drawing, keys, tab, places, scrolling, row pictures) give false, zero or
 * empty results, and enabled states, captions and list cells are read back through GETPROPERTY.
 */
#include "runtime/text/codepage.h"
#include "tests/ui/screens.h"
#include "ui/memory_toolkit.h"
#include "ui/ui.h"

namespace ui_testing {

namespace {

class MemoryScreen final : public Screen {
 public:
  const char* name() const override { return "memory"; }
  void install(std::function<void()>& in_loop) override {
    ui::memory::Options options;
    options.screen_width = 1001;
    options.available_height = 735;
    // in_loop is captured by reference, so a callback set after install is still the one run, and
    // the referenced function must outlive the loop.
    options.event_loop = [&in_loop](ui::memory::Operator& hands) {
      if (in_loop) in_loop();
      hands.close();
    };
    ui::memory::install(std::move(options));
  }
  void double_click_row(int row) override { hands_.double_click("Klijenti", row); }
  void click_button(const std::string& name) override { hands_.click(name); }
  bool close_window() override { return hands_.close(); }
  bool window_visible() override { return hands_.visible(); }
  std::string focused_control() override { return hands_.focused_control(); }
  int window_left() override { return hands_.left(); }
  int window_top() override { return hands_.top(); }
  // These must match the sizes given to install.
  int screen_width() override { return 1001; }
  int available_height() override { return 735; }
  void queue_double_click(int row) override {
    hands_.post([row](const ui::memory::Operator& hands) { hands.double_click("Klijenti", row); });
  }
  bool press_key_on_row(int, Key, bool) override { return false; }
  bool press_enter_on_next_box() override { return false; }
  std::vector<std::string> open_menu(Menu, const std::string& choose) override {
    // The command text comes back from the window in CP1250 and is compared as UTF-8; empty means
    // no menu. It is chosen only when it equals the requested text, but it is returned either way.
    const std::string command = rt::cp1250_to_utf8(hands_.command());
    if (command.empty()) return {};
    if (command == choose) hands_.choose_command();
    return {command};
  }

  bool draws() const override { return false; }
  Place place(const std::string&) override { return {}; }
  void press_tab() override {}
  std::string row_picture(int) override { return std::string(); }
  int scroll_to_end() override { return 0; }
  // The window's state is what it shows.
  bool enabled(const std::string& control) override {
    return ui::GETPROPERTY("Win1", control, "enabled").logical();
  }
  std::string caption(const std::string& button) override {
    return rt::cp1250_to_utf8(ui::GETPROPERTY("Win1", button, "caption").text());
  }
  int shown_rows() override {
    return static_cast<int>(ui::GETPROPERTY("Win1", "Klijenti", "itemcount").number().as_int());
  }
  std::string cell_text(int row, int column) override {
    const rt::Value cells = ui::GETPROPERTY("Win1", "Klijenti", "item", rt::Value(row));
    // Columns are 1-based here, so column 1 reads element 0 of the row's array; cells that are not
    // text read as empty.
    const rt::Value& cell = cells.array()[static_cast<std::size_t>(column - 1)];
    return cell.is_text() ? rt::cp1250_to_utf8(cell.text()) : std::string();
  }

 private:
  ui::memory::Operator hands_{"Win1"};
};

}  // namespace

std::unique_ptr<Screen> memory_screen() { return std::make_unique<MemoryScreen>(); }

}  // namespace ui_testing
