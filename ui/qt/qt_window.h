// The top-level window of the Qt toolkit and its port.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <functional>
#include <string>

#include "ui/core/toolkit.h"

namespace ui::qt {

// The client area of a window of the given outer size. Where the window system reports
// a frame with a caption bar, that frame is taken off; where it reports none, or one
// without a caption bar (the offscreen platform, a screen without a window manager),
// the frame is that of a fixed-border window: 3 pixels on each side and a 19-pixel
// caption bar, so 400 x 480 gives 394 x 455. Never smaller than `content` (the extent
// of the controls that must stay visible).
QSize client_size(QSize outer, QMargins reported_frame, QSize content);

class MainWindow final : public QWidget {
 public:
  MainWindow(const WindowDefinition& definition, core::WindowHooks hooks);

  void set_content(QSize content);
  // Closes the window without asking the close guard.
  void release();
  // The command its context menu offers (Windows-1250), "" for none.
  void offer_command(std::string caption) { command_ = std::move(caption); }
  std::function<void()> on_closed;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // The window's context menu, also for its grid, its picture and its buttons, which
  // leave the event to it: the command on offer, and nothing while there is none.
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void fit_to_frame();

  QSize outer_;
  QSize content_;
  core::WindowHooks hooks_;
  bool releasing_ = false;
  std::string command_;
};

class QtWindow final : public core::WindowPort {
 public:
  QtWindow(const WindowDefinition& definition, core::WindowHooks hooks);
  ~QtWindow() override;

  std::unique_ptr<core::ControlPort> add_image(const ImageDefinition& image) override;
  std::unique_ptr<core::GridPort> add_grid(const GridDefinition& grid, const core::GridRows& rows) override;
  std::unique_ptr<core::ButtonPort> add_button(const ButtonDefinition& button) override;
  void end_definition() override;
  void offer_command(const std::string& caption) override { widget_->offer_command(caption); }

  core::ScreenArea screen() const override;
  int outer_width() const override { return outer_.width(); }
  int outer_height() const override { return outer_.height(); }
  void move_to(int x, int y) override { widget_->move(x, y); }

  void show() override;
  void run_until_closed() override;
  void release() override { widget_->release(); }

  MainWindow* widget() const { return widget_.data(); }

 private:
  // Widens the part of the client area that the controls need.
  void include(QRect control);

  QPointer<MainWindow> widget_;
  QSize outer_;
  QRect content_;
};

}  // namespace ui::qt
