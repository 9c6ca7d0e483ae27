// The top-level window of the Win32 toolkit and its port.
#pragma once

#include <windows.h>

#include <memory>

#include "ui/core/toolkit.h"

namespace ui::win32 {

class Win32Grid;
class Win32Button;

// A fixed-border window of the defined outer size, scaled to the system DPI, with the
// button-face background.
// Closing it (close button, system menu, Alt+F4) asks the close guard and hides it;
// the window itself goes with its port.
class Win32Window final : public core::WindowPort {
 public:
  Win32Window(const WindowDefinition& definition, core::WindowHooks hooks);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  std::unique_ptr<core::ControlPort> add_image(const ImageDefinition& image) override;
  std::unique_ptr<core::GridPort> add_grid(const GridDefinition& grid, const core::GridRows& rows) override;
  std::unique_ptr<core::ButtonPort> add_button(const ButtonDefinition& button) override;
  void end_definition() override {}
  // In the system menu, after a separator, and in the grid's context menu.
  void offer_command(const std::string& caption) override;

  core::ScreenArea screen() const override;
  int outer_width() const override { return width_; }
  int outer_height() const override { return height_; }
  void move_to(int x, int y) override;

  void show() override;
  void run_until_closed() override;
  void release() override { hide(); }

  HWND handle() const { return window_; }
  // The id of the window's command in its menus (WM_SYSCOMMAND's low four bits are the
  // system's, so it is a multiple of 16, below the system's own commands).
  static constexpr UINT command_id = 0x0A10;

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
  void close_asked();
  // The grid's context menu at a point of the screen (-1, -1: from the keyboard).
  void show_command_menu(HWND grid, LPARAM where);
  bool is_grid(HWND control) const;
  void hide();
  int next_id() { return first_control_id + static_cast<int>(grids_.size() + buttons_.size()); }

  // Above the ids dialog navigation sends for Enter and Escape (IDOK, IDCANCEL).
  static constexpr int first_control_id = 100;

  HWND window_ = nullptr;
  int width_;
  int height_;
  core::WindowHooks hooks_;
  // Shared with the running loop, which may outlive this port: the windows can be
  // released from inside one of their own actions (the fatal error report).
  std::shared_ptr<bool> closed_ = std::make_shared<bool>(false);
  std::string command_;        // the command on offer, "" for none
  HWND focus_kept_ = nullptr;  // the control that had the focus when the window went inactive
  // Non-owning: the ports belong to the dispatch and go before the window does.
  std::vector<std::pair<int, Win32Grid*>> grids_;
  std::vector<std::pair<int, Win32Button*>> buttons_;
};

}  // namespace ui::win32
