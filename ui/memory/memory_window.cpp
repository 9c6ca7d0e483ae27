/*
 * Keeps a window's state in plain fields. Focus is one pointer in the window that controls set and
 * compare with. The window hides either through close, which asks the close guard first, or when
 * the event loop in run_until_closed returns.
 */
#include "ui/memory/memory_window.h"

#include "ui/memory/memory_toolkit_impl.h"

namespace ui::memory {

void MemoryControl::set_focus() {
  // An image is built unfocusable, so setting focus on it leaves the current focus alone.
  if (focusable_) window_.focus() = this;
}

bool MemoryControl::has_focus() const { return window_.focus() == this; }

void MemoryGrid::select(int row) {
  // With 3 rows, select(2) keeps 2 while select(0) or select(4) leaves 0; the bound is the
  // dispatch's row count at the time of the call.
  selected_ = row >= 1 && static_cast<std::size_t>(row) <= rows_.size() ? row : 0;
}

MemoryWindow::MemoryWindow(MemoryToolkit& toolkit, const WindowDefinition& window, core::WindowHooks hooks)
    : toolkit_(toolkit),
      name_(window.name),
      hooks_(std::move(hooks)),
      left_(window.column),
      top_(window.row),
      width_(window.width),
      height_(window.height) {}

std::unique_ptr<core::ControlPort> MemoryWindow::add_image(const ImageDefinition& image) {
  return std::make_unique<MemoryImage>(*this, image);
}

std::unique_ptr<core::GridPort> MemoryWindow::add_grid(const GridDefinition& grid,
                                                       const core::GridRows& rows) {
  return std::make_unique<MemoryGrid>(*this, grid, rows);
}

std::unique_ptr<core::ButtonPort> MemoryWindow::add_button(const ButtonDefinition& button) {
  return std::make_unique<MemoryButton>(*this, button);
}

core::ScreenArea MemoryWindow::screen() const {
  return {0, 0, toolkit_.options().screen_width, toolkit_.options().available_height};
}

void MemoryWindow::move_to(int x, int y) {
  left_ = x;
  top_ = y;
}

void MemoryWindow::run_until_closed() {
  if (toolkit_.options().event_loop) {
    Operator hands(name_);
    toolkit_.options().event_loop(hands);
  }
  visible_ = false;
}

bool MemoryWindow::choose_command() {
  // An empty caption means nothing is on offer, even if the dispatch holds a command.
  if (command_.empty()) return false;
  if (hooks_.run_command) hooks_.run_command();
  return true;
}

bool MemoryWindow::close() {
  if (hooks_.may_close && !hooks_.may_close()) return false;
  visible_ = false;
  return true;
}

}  // namespace ui::memory
