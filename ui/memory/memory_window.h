// The window and controls of the in-memory toolkit: what a screen would show, kept as
// plain values.
#pragma once

#include <string>

#include "ui/core/toolkit.h"

namespace ui::memory {

class MemoryToolkit;
class MemoryWindow;

// Focus moves between the controls of one window.
class MemoryControl : public virtual core::ControlPort {
 public:
  // Focus lives in the window, so the controls of one window share one focus; the window must
  // outlive the control.
  MemoryControl(MemoryWindow& window, std::string name, bool focusable)
      : window_(window), name_(std::move(name)), focusable_(focusable) {}
  void set_focus() override;
  bool has_focus() const override;
  const std::string& name() const { return name_; }

 private:
  MemoryWindow& window_;
  std::string name_;
  bool focusable_;
};

// Built unfocusable, so set_focus on an image never moves the focus.
class MemoryImage final : public MemoryControl {
 public:
  MemoryImage(MemoryWindow& window, const ImageDefinition& image)
      : MemoryControl(window, image.name, false) {}
};

// Repainting is only recorded and row changes are ignored, since nothing is painted; a reset
// clears the selection.
class MemoryGrid final : public MemoryControl, public core::GridPort {
 public:
  MemoryGrid(MemoryWindow& window, const GridDefinition& grid, const core::GridRows& rows)
      : MemoryControl(window, grid.name, true), rows_(rows) {}

  void rows_reset() override { selected_ = 0; }
  void row_appended() override {}
  void row_changed(int) override {}
  void set_repainting(bool on) override { repainting_ = on; }
  bool repainting() const override { return repainting_; }
  int selected() const override { return selected_; }
  void select(int row) override;

 private:
  // The dispatch's store, not a copy: select checks rows against its current size, so the store
  // must outlive the grid.
  const core::GridRows& rows_;
  int selected_ = 0;
  bool repainting_ = true;
};

// Caption and enabled flag are dropped here; the dispatch's ButtonControl keeps them, and
// Operator::click reads enabled there.
class MemoryButton final : public MemoryControl, public core::ButtonPort {
 public:
  MemoryButton(MemoryWindow& window, const ButtonDefinition& button)
      : MemoryControl(window, button.name, true) {}
  void show_caption(const std::string&) override {}
  void show_enabled(bool) override {}
};

// Holds the dispatch's hooks, so close asks its close guard and choose_command runs its command.
class MemoryWindow final : public core::WindowPort {
 public:
  MemoryWindow(MemoryToolkit& toolkit, const WindowDefinition& window, core::WindowHooks hooks);

  std::unique_ptr<core::ControlPort> add_image(const ImageDefinition& image) override;
  std::unique_ptr<core::GridPort> add_grid(const GridDefinition& grid, const core::GridRows& rows) override;
  std::unique_ptr<core::ButtonPort> add_button(const ButtonDefinition& button) override;
  void end_definition() override {}
  void offer_command(const std::string& caption) override { command_ = caption; }

  core::ScreenArea screen() const override;
  int outer_width() const override { return width_; }
  int outer_height() const override { return height_; }
  void move_to(int x, int y) override;

  void show() override { visible_ = true; }
  void run_until_closed() override;
  void release() override { visible_ = false; }

  // The operator's side.
  bool close();
  const std::string& command() const { return command_; }
  // Runs the command on offer; false when none is.
  bool choose_command();
  bool visible() const { return visible_; }
  int left() const { return left_; }
  int top() const { return top_; }
  // A reference to the pointer, so MemoryControl::set_focus assigns through it; nullptr until a
  // control takes focus.
  const MemoryControl*& focus() { return focus_; }

 private:
  MemoryToolkit& toolkit_;
  std::string name_;
  core::WindowHooks hooks_;
  // Left and top start at the definition's column and row and change only through move_to; width
  // and height stay as defined.
  int left_, top_, width_, height_;
  bool visible_ = false;
  const MemoryControl* focus_ = nullptr;
  std::string command_;  // the caption of the command on offer, "" for none
};

}  // namespace ui::memory
