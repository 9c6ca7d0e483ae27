/*
 * Drives the Qt toolkit's main window Win1 for the shared screen tests, as one Screen among the
 * toolkits. It sends synthetic Qt events to the window's controls and reads state back from its
 * widgets and the Klijenti grid's model. Rows and columns come in 1-based and become 0-based model
 * indices. Menus and message boxes run their own event loops and block the caller, so they are
 * answered from timers that fire inside those loops. install must come first: it keeps the in_loop
 * callback that init_done later schedules, runs once the event loop starts, and follows by closing
 * the window.
 */
#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableView>

#include "tests/support/qt_access.h"
#include "tests/ui/screens.h"
#include "tests/ui/ui_fixture.h"
#include "ui/qt_toolkit.h"

namespace ui_testing {

namespace {

// The cast is not checked; the Klijenti control is assumed to be a QTableView.
QTableView* grid() { return static_cast<QTableView*>(ui::qt::control_widget("Win1", "Klijenti")); }

// Row n's middle, or a point in the empty area below the last row.
QPoint row_point(int row) {
  QTableView* view = grid();
  const int rows = view->model()->rowCount();
  // A valid row maps to the centre of its cell in the second column. Any other row, such as 0 or
  // rows + 1, falls through to the empty area.
  if (row >= 1 && row <= rows) return view->visualRect(view->model()->index(row - 1, 1)).center();
  // With no rows the point is at y = 5. Otherwise it is 8 pixels under the last row's bottom: a
  // bottom of 100 gives (60, 108).
  const int below = rows == 0 ? 5 : view->visualRect(view->model()->index(rows - 1, 1)).bottom() + 8;
  return QPoint(60, below);
}

void post_mouse(QWidget* target, QEvent::Type type, QPoint at) {
  const QPointF global = target->mapToGlobal(QPointF(at));
  // Press and double-click events hold the left button; a release holds none.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  // The events are posted, not sent, so they are handled only when an event loop next runs.
  QCoreApplication::postEvent(target, new QMouseEvent(type, QPointF(at), global, Qt::LeftButton, held, {}));
}

// Waits in the event loop of the box for it to open, then presses Enter on it.
void press_enter_when_a_box_opens() {
  QWidget* box = QApplication::activeModalWidget();
  if (box == nullptr) {
    // With no box yet, the function schedules itself again in 10 ms. The retry also runs from
    // inside the box's loop once that loop is up.
    QTimer::singleShot(10, &press_enter_when_a_box_opens);
    return;
  }
  QTest::keyClick(box, Qt::Key_Return);
}

// The menu a right click opens: its items, read from a timer of its own loop, and the
// item `choose` clicked, or the menu closed.
std::vector<std::string> right_click(QWidget* target, QPoint at, const std::string& choose) {
  std::vector<std::string> items;
  // The timer lives on the stack and its lambda captures by reference. This works only because
  // sendEvent below does not return while the menu's own loop runs the timer.
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    timer.stop();
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      // Separators and hidden actions are left out, so the list holds only the items the operator
      // sees.
      if (action->isSeparator() || !action->isVisible()) continue;
      items.push_back(shown_caption(action->text().toStdString()));
      // If several items show the same caption, the last one is the one clicked.
      if (items.back() == choose) chosen = action;
    }
    if (chosen == nullptr) {
      // When no item matches, the menu is closed so the right click returns.
      menu->close();
      return;
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
  });
  timer.start(5);
  // If no popup opens during sendEvent, the timer is destroyed on return without firing usefully,
  // and the list comes back empty.
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
  QApplication::sendEvent(target, &event);
  return items;
}

class QtScreen final : public Screen {
 public:
  const char* name() const override { return "qt"; }
  void install(std::function<void()>& in_loop) override {
    ui::qt::install();
    // Only a pointer is kept, so the caller's function must outlive the timer that init_done
    // schedules.
    in_loop_ = &in_loop;
  }
  void init_done() override {
    // A zero-delay single shot runs once the event loop starts. It runs the in_loop callback if
    // one is set, then closes Win1 if the window still exists.
    QTimer::singleShot(0, [this] {
      if (*in_loop_) (*in_loop_)();
      if (QWidget* window = ui::qt::window_widget("Win1")) window->close();
    });
  }
  void double_click_row(int row) override {
    const QPoint at = row_point(row);
    // A single click first selects the row, then the double click follows at the same point.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, at);
  }
  void click_button(const std::string& name) override {
    QTest::mouseClick(ui::qt::control_widget("Win1", name), Qt::LeftButton);
  }
  // close() reports false when the window refused to close.
  bool close_window() override { return ui::qt::window_widget("Win1")->close(); }
  bool window_visible() override { return ui::qt::window_widget("Win1")->isVisible(); }
  std::string focused_control() override {
    for (const char* name : {"img1", "Klijenti", "Btn1", "Btn2"}) {
      // The focus widget is compared with the four named controls. Focus anywhere else, or
      // nowhere, gives an empty string.
      if (ui::qt::control_widget("Win1", name) == QApplication::focusWidget()) return name;
    }
    return std::string();
  }
  int window_left() override { return ui::qt::window_widget("Win1")->pos().x(); }
  int window_top() override { return ui::qt::window_widget("Win1")->pos().y(); }
  int screen_width() override { return QGuiApplication::primaryScreen()->geometry().width(); }
  int available_height() override { return QGuiApplication::primaryScreen()->availableGeometry().height(); }
  bool press_key_on_row(int row, Key key, bool repeated) override {
    // The click selects the row first. The key events then go straight to the grid with the
    // auto-repeat flag taken from `repeated`, and Space and Return carry their usual text.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, row_point(row));
    const int code = key == Key::space ? Qt::Key_Space : Qt::Key_Return;
    const QString text = key == Key::space ? QStringLiteral(" ") : QStringLiteral("\r");
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text, repeated);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text, repeated);
    QApplication::sendEvent(grid(), &press);
    QApplication::sendEvent(grid(), &release);
    return true;
  }
  bool press_enter_on_next_box() override {
    // The watcher is only scheduled here; it presses Enter later, once a box opens in a loop, so
    // the method returns true at once.
    QTimer::singleShot(0, &press_enter_when_a_box_opens);
    return true;
  }
  std::vector<std::string> open_menu(Menu menu, const std::string& choose) override {
    // On the grid's first row, or on the window between the banner and the grid.
    if (menu == Menu::grid) return right_click(grid()->viewport(), row_point(1), choose);
    return right_click(ui::qt::window_widget("Win1"), QPoint(200, 62), choose);
  }
  void queue_double_click(int row) override {
    QWidget* viewport = grid()->viewport();
    const QPoint at = row_point(row);
    // Press, release, double click, release are queued in that order. They reach the viewport only
    // when some event loop next runs, for example one the caller enters afterwards.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
      post_mouse(viewport, type, at);
    }
  }

  bool draws() const override { return true; }
  Place place(const std::string& control) override {
    // The geometry is relative to the control's parent widget.
    const QRect at = ui::qt::control_widget("Win1", control)->geometry();
    return {at.x(), at.y(), at.width(), at.height()};
  }
  void press_tab() override { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
  std::string row_picture(int row) override {
    // The picture is the row's first-column decoration icon.
    return ui::qt::picture_shown(grid()->model()->index(row - 1, 0).data(Qt::DecorationRole).value<QIcon>());
  }
  int scroll_to_end() override {
    grid()->scrollToBottom();
    // Processing events lets the scroll take effect before the rows are measured.
    QApplication::processEvents();
    // The row 2 pixels above the viewport's bottom is the last one shown. rowAt is 0-based, so
    // adding 1 makes it 1-based: index 59 gives 60, and no row there (-1) gives 0.
    return grid()->rowAt(grid()->viewport()->height() - 2) + 1;
  }
  bool enabled(const std::string& control) override {
    return ui::qt::control_widget("Win1", control)->isEnabled();
  }
  std::string caption(const std::string& button) override {
    auto* widget = static_cast<QAbstractButton*>(ui::qt::control_widget("Win1", button));
    return shown_caption(widget->text().toStdString());
  }
  int shown_rows() override { return grid()->model()->rowCount(); }
  std::string cell_text(int row, int column) override {
    // Both indices are turned from 1-based to 0-based.
    return grid()->model()->index(row - 1, column - 1).data().toString().toStdString();
  }

 private:
  // Not owned: it points at the caller's callback.
  std::function<void()>* in_loop_ = nullptr;
};

}  // namespace

std::unique_ptr<Screen> qt_screen() { return std::make_unique<QtScreen>(); }

}  // namespace ui_testing
