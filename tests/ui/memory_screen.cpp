#include "tests/ui/screens.h"
#include "ui/memory_toolkit.h"

namespace ui_testing {

namespace {

class MemoryScreen final : public Screen {
 public:
  const char* name() const override { return "memory"; }
  void install(std::function<void()>& in_loop) override {
    ui::memory::Options options;
    options.screen_width = 1001;
    options.available_height = 735;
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
  int screen_width() override { return 1001; }
  int available_height() override { return 735; }
  void queue_double_click(int row) override {
    hands_.post([row](const ui::memory::Operator& hands) { hands.double_click("Klijenti", row); });
  }
  bool press_key_on_row(int, Key, bool) override { return false; }

 private:
  ui::memory::Operator hands_{"Win1"};
};

}  // namespace

std::unique_ptr<Screen> memory_screen() { return std::make_unique<MemoryScreen>(); }

}  // namespace ui_testing
