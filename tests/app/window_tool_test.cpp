// The tool in its real Qt window on the offscreen platform: a double click on the grid
// toggles the mark in the file, and while the purge waits for a record lock its wait
// box keeps the operator's clicks away from the window.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableView>
#include <deque>

#include "app/delvoka.h"
#include "app/main_window.h"
#include "runtime/text/codepage.h"
#include "tests/app/tool_fixture.h"
#include "tests/support/child.h"
#include "ui/memory_toolkit.h"
#include "ui/qt/qt_access.h"
#include "ui/qt_toolkit.h"
#include "ui/ui.h"

namespace {

namespace main_window = delvoka::main_window;

using app_testing::ClientInTable;
using testing_support::ChildProcess;

// The operator's hands: steps tried every 50 ms inside whatever event loop runs; each
// step returns true when it is done and the next may begin.
class OperatorSteps {
 public:
  void add(std::function<bool()> step) { steps_.push_back(std::move(step)); }
  void start() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (!steps_.empty() && steps_.front()()) steps_.pop_front();
    });
    timer_.start(50);
  }
  bool finished() const { return steps_.empty(); }

 private:
  std::deque<std::function<bool()>> steps_;
  QTimer timer_;
};

QTableView* grid() {
  return static_cast<QTableView*>(ui::qt::control_widget(main_window::window, main_window::client_grid));
}

// Double-clicks a row the way the window system delivers it: through the top-level
// window, where a modal box keeps the click from the window behind it.
void double_click_row(int row) {
  const QRect cell = grid()->visualRect(grid()->model()->index(row, 1));
  QWidget* top = grid()->window();
  const QPoint at = grid()->viewport()->mapTo(top, cell.center());
  QWindow* handle = top->windowHandle();
  QTest::mouseClick(handle, Qt::LeftButton, {}, at);
  QTest::mouseDClick(handle, Qt::LeftButton, {}, at);
}

// Presses the button of the open modal box whose text contains the given text.
bool press_in_modal_box(const QString& text_part, const QString& button_text) {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr) return false;
  bool has_text = false;
  for (QObject* child : modal->findChildren<QObject*>()) {
    const QString text = child->property("text").toString();
    if (text.contains(text_part)) has_text = true;
  }
  if (!has_text) return false;
  for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
    if (button->text().remove('&') == button_text) {
      button->click();
      return true;
    }
  }
  return false;
}

class WindowToolTest : public app_testing::ToolTest {
 protected:
  OperatorSteps operator_steps;

  void SetUp() override {
    ToolTest::SetUp();
    make_module_folders();
    ui::install_box_responder(nullptr);
  }
  void TearDown() override {
    ui::memory::install({});
    ToolTest::TearDown();
  }
  void run_in_window() {
    ui::qt::install();
    operator_steps.start();
    delvoka::MAIN();
    EXPECT_TRUE(operator_steps.finished());
  }
  static bool close_window() {
    if (QApplication::activeModalWidget() != nullptr) return false;
    ui::qt::window_widget(main_window::window)->close();
    return true;
  }
};

TEST_F(WindowToolTest, ADoubleClickOnARowTogglesTheMarkInTheFile) {
  write_client_table({{1, "Prvi"}, {2, "Drugi"}});
  operator_steps.add([] {
    if (grid() == nullptr || grid()->model()->rowCount() != 2) return false;
    double_click_row(1);
    return true;
  });
  operator_steps.add(close_window);
  run_in_window();
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi"}, {2, "Drugi", true}}));
}

TEST_F(WindowToolTest, ClicksWhileThePurgeWaitsForALockNeverReachTheWindow) {
  write_client_table({{1, "Prvi"}, {2, "Drugi", true}, {3, "Treći"}});
  ChildProcess holder = hold_record_lock(2);
  ASSERT_EQ(holder.read_line(), "locked");
  const QString waiting = QString::fromUtf8("Čekam da drugi program otpusti klijenta Drugi.");
  operator_steps.add([] {
    if (grid() == nullptr || grid()->model()->rowCount() != 3) return false;
    // Clicked from a fresh event: the run must not start inside this step, which Qt
    // would then keep from firing again while the run's boxes are open.
    QTimer::singleShot(0, [] {
      static_cast<QAbstractButton*>(ui::qt::control_widget(main_window::window, main_window::purge_button))
          ->click();
    });
    return true;
  });
  operator_steps.add([] { return press_in_modal_box("Nastaviti s brisanjem?", "Yes"); });
  operator_steps.add([&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->findChildren<QObject*>().size()) return false;
    bool waiting_box = false;
    for (QObject* child : modal->findChildren<QObject*>())
      waiting_box = waiting_box || child->property("text").toString() == waiting;
    if (!waiting_box) return false;
    double_click_row(2);  // would toggle client 3 and move work area 1, were it let through
    holder.send_line("release");
    return true;
  });
  operator_steps.add([&] {
    // The pack follows this box; the holder must have let go of the table by then.
    holder.wait();
    return press_in_modal_box(QString::fromUtf8("Završeno."), "OK");
  });
  operator_steps.add(close_window);
  run_in_window();
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi"}, {3, "Treći"}}));
}

// Clicks a button of the main window from a fresh event: an action started inside an
// operator step would keep Qt from firing the steps' timer while its boxes are open.
bool click_button(const char* name) {
  if (grid() == nullptr) return false;
  QTimer::singleShot(0, [name] {
    static_cast<QAbstractButton*>(ui::qt::control_widget(main_window::window, name))->click();
  });
  return true;
}

TEST_F(WindowToolTest, TheHelpBoxShowsTheLettersAsWritten) {
  write_client_table({{1, "Prvi"}});
  std::string shown;
  operator_steps.add([] { return click_button(main_window::help_button); });
  operator_steps.add([&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return false;
    shown = box->text().toStdString();
    box->button(QMessageBox::Ok)->click();
    return true;
  });
  operator_steps.add(close_window);
  run_in_window();
  EXPECT_EQ(shown, "Dva puta klikni za označavanje klijenta.");
}

// The "Ne" box comes while the client's folders go, under its record lock: the box lets
// no double click through to the toggle, whose unlock would release that lock.
TEST_F(WindowToolTest, WhileTheNeBoxIsOpenTheClientStaysLocked) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi"}});
  tree.write("DATA/TUMBRELA/KL_001", "a file where the folder should be");
  std::string probe;
  operator_steps.add([] {
    return grid() != nullptr && grid()->model()->rowCount() == 2 && click_button(main_window::purge_button);
  });
  operator_steps.add([] { return press_in_modal_box("Nastaviti s brisanjem?", "Yes"); });
  operator_steps.add([&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || box->text() != "Ne") return false;
    double_click_row(1);  // would toggle client 2 and release client 1's lock, were it let through
    QApplication::processEvents();
    ChildProcess other = hold_record_lock(1);
    probe = other.read_line();
    other.send_line("done");
    other.wait();
    box->button(QMessageBox::Ok)->click();
    return true;
  });
  operator_steps.add([] { return press_in_modal_box(QString::fromUtf8("Završeno."), "OK"); });
  operator_steps.add(close_window);
  run_in_window();
  EXPECT_EQ(probe, "refused");
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi", true}, {2, "Drugi"}}));
}

}  // namespace
