// The operator's hands on the tool's Qt window on the offscreen platform: clicks reach
// the window through its top-level window, where a modal box keeps them away, as the
// window system delivers them.
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QIcon>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableView>

#include "tests/app/window_hands.h"
#include "tests/support/qt_access.h"
#include "tests/ui/ui_fixture.h"
#include "ui/qt_toolkit.h"

namespace app_testing {

namespace {

// Looks up the control "Klijenti" of window "Win1" and casts it to a table view; shown_rows treats
// a null result as no grid on screen.
QTableView* grid() { return static_cast<QTableView*>(ui::qt::control_widget("Win1", "Klijenti")); }

QAbstractButton* button(const std::string& name) {
  return static_cast<QAbstractButton*>(ui::qt::control_widget("Win1", name));
}

// The open modal box whose text contains `part`, with what it shows; nullptr when none.
QWidget* box_with_text(const std::string& part, OpenBox& seen) {
  // Only the active modal widget is searched, so a box that is not modal, or not the active one,
  // is never found.
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr) return nullptr;
  // The title is always filled in, but find_box copies this into its caller's box only when the
  // text matches.
  seen = OpenBox{modal->windowTitle().toStdString(), {}, {}};
  if (auto* message = qobject_cast<QMessageBox*>(modal)) {
    seen.text = message->text().toStdString();
  } else {
    // A box that is not a QMessageBox, such as the wait box, has its text built by joining every
    // label's text with no separator, and its buttons' captions are collected.
    for (QLabel* label : modal->findChildren<QLabel*>()) seen.text += label->text().toStdString();
    for (QAbstractButton* own : modal->findChildren<QAbstractButton*>())
      seen.buttons.push_back(ui_testing::shown_caption(own->text().toStdString()));
  }
  // An empty `part` matches any open modal box, because searching for an empty string succeeds at
  // position 0.
  return seen.text.find(part) == std::string::npos ? nullptr : modal;
}

QMessageBox::StandardButton standard(BoxButton button) {
  // `ok`, and any value outside the three named ones, leaves the switch and gets Ok.
  switch (button) {
    case BoxButton::yes:
      return QMessageBox::Yes;
    case BoxButton::no:
      return QMessageBox::No;
    case BoxButton::ok:
      break;
  }
  return QMessageBox::Ok;
}

class QtHands final : public WindowHands {
 public:
  // The toolkit is installed before the tool runs; every 50 ms the timer tries the first step from
  // whichever loop is running, and it stops when `tool` returns because the timer lives on this
  // stack.
  void run(const std::function<void()>& tool) override {
    ui::qt::install();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [this] { try_next_step(); });
    timer.start(50);
    tool();
  }
  int shown_rows() override { return grid() == nullptr ? -1 : grid()->model()->rowCount(); }
  std::string row_picture(int row) override {
    return ui::qt::picture_shown(grid()->model()->index(row - 1, 0).data(Qt::DecorationRole).value<QIcon>());
  }
  void double_click_row(int row) override {
    // The centre of the row's second column is mapped into top-level window coordinates, so the
    // clicks go through the window handle, where an open modal box keeps them away.
    const QRect cell = grid()->visualRect(grid()->model()->index(row - 1, 1));
    QWidget* top = grid()->window();
    const QPoint at = grid()->viewport()->mapTo(top, cell.center());
    QWindow* handle = top->windowHandle();
    // A single click comes first, as a real double click delivers one before the double-click
    // event.
    QTest::mouseClick(handle, Qt::LeftButton, {}, at);
    QTest::mouseDClick(handle, Qt::LeftButton, {}, at);
  }
  void let_events_through() override { QApplication::processEvents(); }
  // An action started inside a step would keep Qt from firing the steps' timer while
  // its boxes are open.
  void click_button(const std::string& name) override {
    // Zero-delay single shot: the click runs from the loop after the step returns.
    QTimer::singleShot(0, [name] { button(name)->click(); });
  }
  std::string caption(const std::string& name) override {
    return ui_testing::shown_caption(button(name)->text().toStdString());
  }
  bool enabled(const std::string& control) override {
    return ui::qt::control_widget("Win1", control)->isEnabled();
  }
  bool takes_input(const std::string& control) override {
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* widget = ui::qt::control_widget("Win1", control);
    // A modal box that is the control's own window does not count as holding it off.
    return widget->isEnabled() && (modal == nullptr || modal == widget->window());
  }
  void ask_to_close() override {
    QTimer::singleShot(0, [] { ui::qt::window_widget("Win1")->close(); });
  }
  bool close_window() override {
    // Unlike ask_to_close, the close here happens at once, inside the step.
    if (QApplication::activeModalWidget() != nullptr) return false;
    ui::qt::window_widget("Win1")->close();
    return true;
  }
  bool window_visible() override { return ui::qt::window_widget("Win1")->isVisible(); }
  // The menu, and the command chosen in it, run from the event, not inside the step.
  void right_click_row(int row) override {
    QTimer::singleShot(0, [row] {
      QWidget* viewport = grid()->viewport();
      const QPoint at = grid()->visualRect(grid()->model()->index(row - 1, 1)).center();
      // The event carries the cell centre in viewport coordinates and in global coordinates, and
      // it is sent synchronously to the viewport from the deferred call.
      QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
      QApplication::sendEvent(viewport, &event);
    });
  }
  bool choose_in_menu(const std::string& caption, std::vector<std::string>& items) override {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return false;
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      items.push_back(ui_testing::shown_caption(action->text().toStdString()));
      if (items.back() == caption) chosen = action;
    }
    // When no item has the caption, the menu is closed and the call still returns true; `items` is
    // appended to, never cleared.
    if (chosen == nullptr) {
      menu->close();
    } else {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    }
    return true;
  }
  bool open_in_file_dialog(const std::string& path, std::string& folder) override {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return false;
    // The folder is returned in the system's file-name encoding, and `path` is decoded the same
    // way.
    folder = QFile::encodeName(dialog->directory().absolutePath()).toStdString();
    ui::qt::open_file_in_dialog(*dialog, QFile::decodeName(path.c_str()));
    return true;
  }
  bool find_box(const std::string& part, OpenBox& box) override {
    OpenBox seen;
    if (box_with_text(part, seen) == nullptr) return false;
    box = seen;
    return true;
  }
  bool press_in_box(const std::string& part, BoxButton pressed) override {
    OpenBox seen;
    QWidget* box = box_with_text(part, seen);
    if (box == nullptr) return false;
    if (auto* message = qobject_cast<QMessageBox*>(box)) {
      message->button(standard(pressed))->click();
    } else {
      // The first button found among the box's children is clicked, whichever BoxButton was asked
      // for.
      box->findChild<QAbstractButton*>()->click();
    }
    return true;
  }
};

}  // namespace

// This build's hands are always the Qt ones.
std::unique_ptr<WindowHands> window_hands() { return std::make_unique<QtHands>(); }

}  // namespace app_testing
