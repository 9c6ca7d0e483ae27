/*
 * Builds the main window behind a core window port and keeps its client area sized to the
 * definition. QtWindow creates a MainWindow and adds controls as children while growing the
 * rectangle they cover; end_definition hands that size to the window. The window fixes its size to
 * the outer size minus the frame, never smaller than the content. run_until_closed runs a nested
 * loop that on_closed ends.
 */
#include "ui/qt/qt_window.h"

#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtGui/QCloseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <algorithm>

#include "ui/qt/qt_actions.h"
#include "ui/qt/qt_controls.h"
#include "ui/qt/qt_text.h"

namespace ui::qt {

namespace {

// Frame widths assumed when the platform reports no real frame: 3 pixels per side and a 19-pixel
// caption bar.
constexpr int fixed_frame = 3;
constexpr int caption_bar = 19;

Qt::WindowFlags frame_flags(const WindowDefinition& definition) {
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (definition.minimize_button) flags |= Qt::WindowMinimizeButtonHint;
  if (definition.maximize_button) flags |= Qt::WindowMaximizeButtonHint;
  // The hint only shapes the frame; fit_to_frame fixes the size of every window, sizable or not.
  if (!definition.sizable) flags |= Qt::MSWindowsFixedSizeDialogHint;
  return flags;
}

QIcon window_icon(const std::string& name) {
  QIcon icon;
  // Icons are looked up at four sizes; sizes missing from the resources are skipped, so an empty
  // result means no icon was found.
  for (int size : {16, 32, 48, 128}) {
    const QString path = QString(":/artwork/%1-%2.png").arg(QString::fromStdString(name)).arg(size);
    if (QFile::exists(path)) icon.addFile(path, QSize(size, size));
  }
  return icon;
}

}  // namespace

QSize client_size(QSize outer, QMargins reported_frame, QSize content) {
  // A frame without a caption bar is no window manager's frame (Qt's offscreen platform
  // reports 2 pixels all round).
  const bool has_caption_bar = reported_frame.top() > reported_frame.bottom();
  const QMargins frame = has_caption_bar
                             ? reported_frame
                             : QMargins(fixed_frame, fixed_frame + caption_bar, fixed_frame, fixed_frame);
  // For example, outer 400x300 with the fallback frame (3,22,3,3) gives 394x275; with content
  // 420x200 the width becomes 420.
  return QSize(std::max(outer.width() - frame.left() - frame.right(), content.width()),
               std::max(outer.height() - frame.top() - frame.bottom(), content.height()));
}

MainWindow::MainWindow(const WindowDefinition& definition, core::WindowHooks hooks)
    : QWidget(nullptr, frame_flags(definition)),
      outer_(definition.width, definition.height),
      hooks_(std::move(hooks)) {
  setWindowTitle(to_qt(definition.caption));
  const QIcon icon = window_icon(definition.icon);
  if (!icon.isNull()) setWindowIcon(icon);  // otherwise the system's standard icon
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  setAutoFillBackground(true);
  move(definition.column, definition.row);
  fit_to_frame();
}

void MainWindow::set_content(QSize content) {
  content_ = content;
  fit_to_frame();
}

void MainWindow::release() {
  releasing_ = true;
  close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  bool allowed = true;
  // Released windows close unconditionally; otherwise may_close runs as an action, and if it
  // throws, allowed stays true and the window closes.
  if (!releasing_ && hooks_.may_close) run_action([&] { allowed = hooks_.may_close(); });
  if (!allowed) {
    event->ignore();
    return;
  }
  event->accept();
  // on_closed is set only during run_until_closed, where it ends the window's loop.
  if (on_closed) on_closed();
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
  if (command_.empty()) return event->ignore();
  QMenu menu(this);
  const QAction* command = menu.addAction(plain_caption(command_));
  // The command runs once the menu has closed, from the window's own loop.
  if (menu.exec(event->globalPos()) == command && hooks_.run_command) run_action(hooks_.run_command);
}

bool MainWindow::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // The window system may report the frame only once the window is shown or moved.
  if (event->type() == QEvent::Show || event->type() == QEvent::Move) fit_to_frame();
  return handled;
}

void MainWindow::fit_to_frame() {
  // Before the window is mapped, both rectangles may coincide and give a zero frame, which
  // client_size replaces with the fallback.
  const QRect outer = frameGeometry(), inner = geometry();
  const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                       outer.bottom() - inner.bottom());
  const QSize client = client_size(outer_, frame, content_);
  // Also applied when minimum and maximum differ, so the size becomes fixed again whenever
  // anything has loosened it.
  if (client != size() || minimumSize() != maximumSize()) setFixedSize(client);
}

QtWindow::QtWindow(const WindowDefinition& definition, core::WindowHooks hooks)
    : widget_(new MainWindow(definition, std::move(hooks))), outer_(definition.width, definition.height) {}

QtWindow::~QtWindow() {
  // Later: the window may be going away from inside one of its own event handlers.
  if (widget_) widget_->deleteLater();
}

void QtWindow::include(QRect control) {
  // The content grows to cover the control plus a 2-pixel margin to the right and below, measured
  // from the origin.
  content_ = content_.united(QRect(QPoint(0, 0), control.bottomRight() + QPoint(2, 2)));
}

std::unique_ptr<core::ControlPort> QtWindow::add_image(const ImageDefinition& image) {
  auto* picture = new PictureBox(widget_, resource_bitmap(image.picture));
  picture->setGeometry(image.column, image.row, image.width, image.height);
  // The banner is wider than the client area by design; only its height must show.
  include(QRect(0, image.row, 1, image.height));
  return std::make_unique<QtControl>(picture);
}

std::unique_ptr<core::GridPort> QtWindow::add_grid(const GridDefinition& grid, const core::GridRows& rows) {
  auto port = std::make_unique<QtGrid>(widget_, grid, rows);
  include(port->widget()->geometry());
  return port;
}

std::unique_ptr<core::ButtonPort> QtWindow::add_button(const ButtonDefinition& button) {
  auto port = std::make_unique<QtButton>(widget_, button);
  include(port->widget()->geometry());
  return port;
}

void QtWindow::end_definition() { widget_->set_content(content_.size()); }

core::ScreenArea QtWindow::screen() const {
  // Falls back to the primary screen before the window sits on one; with no screen at all, a
  // default area is returned.
  QScreen* screen = widget_->screen() != nullptr ? widget_->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const QRect whole = screen->geometry();
  return {whole.left(), whole.top(), whole.width(), screen->availableGeometry().height()};
}

void QtWindow::show() {
  widget_->show();
  widget_->raise();
  widget_->activateWindow();
}

void QtWindow::run_until_closed() {
  // A window never shown, or already gone, returns at once instead of waiting for a close that
  // cannot come.
  if (!widget_ || !widget_->isVisible()) return;
  QEventLoop loop;
  widget_->on_closed = [&loop] { loop.exit(); };
  // Clears on_closed on every way out, exceptions included, so the hook never exits the destroyed
  // local loop; the QPointer skips this if the window is gone.
  struct Forget {
    QPointer<MainWindow> window;
    ~Forget() {
      if (window) window->on_closed = nullptr;
    }
  } forget{widget_};
  run_window_loop(loop);
}

}  // namespace ui::qt
