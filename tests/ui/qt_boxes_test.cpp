// The message boxes and the wait box as real Qt dialogs on the offscreen platform,
// answered by a timer that finds the open box, as an operator would.
#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "tests/support/child.h"
#include "tests/support/qt_access.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_fixture.h"
#include "ui/memory_toolkit.h"
#include "ui/qt_toolkit.h"
#include "ui/ui.h"

namespace {

// Runs `operate` on the next modal box that opens, once.
void when_a_box_opens(std::function<void(QWidget*)> operate) {
  // The timer has no parent and outlives this call, since the box opens only after the caller goes
  // on. It deletes itself through deleteLater once it has found a box, so it is freed by the event
  // loop that runs while the box is up.
  auto* timer = new QTimer;
  // The timer polls every 10 ms. A tick that finds no modal widget returns at once and waits for
  // the next tick.
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, operate = std::move(operate)] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr) return;
    // The timer stops before `operate` runs, so `operate` is called only once. Without this, an
    // `operate` that spins the event loop (as the Escape test does with processEvents) would fire
    // the timer again on the same box.
    timer->stop();
    timer->deleteLater();
    // `operate` runs inside the box's modal loop. A button it presses there ends the call that
    // opened the box.
    operate(box);
  });
  timer->start();
}

// The cast is not checked, so `box` must be a QMessageBox that holds the button `which`.
void press(QWidget* box, QMessageBox::StandardButton which) {
  QTest::mouseClick(static_cast<QMessageBox*>(box)->button(which), Qt::LeftButton);
}

// Each test gets the Qt toolkit and a shown main window named Win1, whose purge callback counts
// into `purges`. TearDown installs the memory toolkit with no options, so the Qt toolkit does not
// carry over into later tests.
class QtBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::qt::install();
    // `purges` counts purge actions, so a test can tell whether a click on the purge button
    // reached the window.
    ui_testing::define_main_window({.on_purge = [this] { ++purges; }});
    window = ui::qt::window_widget("Win1");
    window->show();
    // Processing events lets the show take effect. Later clicks through the window system and the
    // owner checks then find a window on screen.
    QApplication::processEvents();
  }
  void TearDown() override { ui::memory::install({}); }
  QWidget* window = nullptr;
  int purges = 0;
};

// The file dialog (Qt's own on the offscreen platform) opens in the folder asked for,
// under its title, listing the pattern under the filter's name; the file chosen comes
// back as its name's bytes on the disk, a cancel as nothing.
TEST_F(QtBoxTest, TheFileDialogStartsInTheFolderAndGivesTheChosenFileOrNothing) {
  const ui_testing::ArchiveInFolder archive;
  const testing_support::TempDir& folder = archive.folder;
  const std::string& name = archive.name;
  const ui::FileChoice& choice = archive.choice;
  QString shown_folder, title;
  QStringList filters;
  // If the first modal widget is not a file dialog, it is closed so that choose_file returns
  // instead of waiting. The captured strings then stay empty and the expectations below fail.
  when_a_box_opens([&](QWidget* box) {
    auto* dialog = qobject_cast<QFileDialog*>(box);
    if (dialog == nullptr) {
      box->close();
      return;
    }
    shown_folder = dialog->directory().absolutePath();
    filters = dialog->nameFilters();
    title = dialog->windowTitle();
    // The file is chosen by its full path. QFile::decodeName turns the path's local bytes into a
    // QString, and choose_file is expected to give back those same bytes.
    ui::qt::open_file_in_dialog(*dialog, QFile::decodeName((folder / name).c_str()));
  });
  EXPECT_EQ(ui::choose_file(choice), std::optional<std::string>(folder / name));
  EXPECT_EQ(shown_folder, QFile::decodeName(folder.path().c_str()));
  EXPECT_EQ(filters, QStringList{"Arhive klijenata (KL_*.zip)"});
  EXPECT_EQ(title.toStdString(), "Vrati klijenta iz arhive (Đurđa)");
  // A second one-shot watcher is armed before the second choose_file. Rejecting the dialog is its
  // cancel, which must come back as std::nullopt.
  when_a_box_opens([](QWidget* box) { static_cast<QDialog*>(box)->reject(); });
  EXPECT_EQ(ui::choose_file(choice), std::nullopt);
}

TEST_F(QtBoxTest, YesNoIsTrueOnlyForYes) {
  for (auto [button, expected] : {std::pair{QMessageBox::Yes, true}, std::pair{QMessageBox::No, false}}) {
    // The button is copied into the lambda, so each pass arms a fresh watcher that presses its own
    // button: Yes must give true and No false.
    when_a_box_opens([button = button](QWidget* box) { press(box, button); });
    EXPECT_EQ(ui::MSGYESNO(rt::Value("Nastaviti?")), expected);
  }
}

TEST_F(QtBoxTest, YesNoClosesOnlyThroughItsButtonsWithYesTheDefault) {
  bool open_after_escape_and_close = false;
  QMessageBox::StandardButton default_button = QMessageBox::NoButton;
  when_a_box_opens([&](QWidget* box) {
    auto* message = static_cast<QMessageBox*>(box);
    // The default button is read before any key is sent, so the Escape and close attempts below
    // cannot change it.
    default_button = message->standardButton(message->defaultButton());
    QTest::keyClick(box, Qt::Key_Escape);
    box->close();
    // Processing events applies the effects of Escape and close() before visibility is checked. A
    // box still visible here shows that neither one dismissed it.
    QApplication::processEvents();
    open_after_escape_and_close = box->isVisible();
    // Only No finally ends the box, which is why MSGYESNO must return false.
    press(box, QMessageBox::No);
  });
  EXPECT_FALSE(ui::MSGYESNO(rt::Value("Nastaviti?")));
  EXPECT_TRUE(open_after_escape_and_close);
  EXPECT_EQ(default_button, QMessageBox::Yes);
}

TEST_F(QtBoxTest, EachKindShowsItsTitleIconAndOnlyAnOkButton) {
  // Each entry pairs a box function with its expected title and icon. MSGBOX expects an empty
  // title and no icon, and every kind must return 1 when OK is pressed.
  const struct {
    int (*box)(const rt::Value&, const ui::BoxOptions&);
    const char* title;
    QMessageBox::Icon icon;
  } kinds[] = {{ui::MSGINFO, "Information", QMessageBox::Information},
               {ui::MSGSTOP, "Stop", QMessageBox::Critical},
               {ui::MSGEXCLAMATION, "Alert", QMessageBox::Warning},
               {ui::MSGBOX, "", QMessageBox::NoIcon}};
  for (const auto& kind : kinds) {
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool modal_on_top = false;
    QWidget* owner = nullptr;
    when_a_box_opens([&](QWidget* box) {
      auto* message = static_cast<QMessageBox*>(box);
      title = message->windowTitle();
      icon = message->icon();
      buttons = static_cast<int>(message->buttons().size());
      // The box counts as modal on top only when it is application modal and also carries the
      // stays-on-top flag.
      modal_on_top = message->windowModality() == Qt::ApplicationModal &&
                     message->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      owner = message->parentWidget();
      press(box, QMessageBox::Ok);
    });
    EXPECT_EQ(kind.box(rt::Value("text"), {}), 1);
    EXPECT_EQ(title, kind.title);
    EXPECT_EQ(icon, kind.icon) << kind.title;
    EXPECT_EQ(buttons, 1) << kind.title;
    EXPECT_TRUE(modal_on_top) << kind.title;
    EXPECT_EQ(owner, window) << "the main window owns the box while it is shown";
  }
}

TEST_F(QtBoxTest, TextIsShownAsItIsWithMarkupAndLineBreaks) {
  // The text holds markup, an ampersand and a CR LF break. The box must show it character for
  // character, which only PlainText guarantees.
  const std::string text = ui_testing::cp("<b>Greška</b> & <i>x</i>\r\nDrugi red");
  QString shown;
  // The format starts as AutoText, so the expectation passes only if the box set PlainText itself.
  Qt::TextFormat format = Qt::AutoText;
  when_a_box_opens([&](QWidget* box) {
    auto* message = static_cast<QMessageBox*>(box);
    shown = message->text();
    format = message->textFormat();
    press(box, QMessageBox::Ok);
  });
  ui::MSGSTOP(rt::Value(text));
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(shown, QString::fromUtf8("<b>Greška</b> & <i>x</i>\r\nDrugi red"));
}

// A click as the window system delivers it, so that the modality of an open box applies.
void click_through_window_system(QWidget* window, QWidget* control) {
  // The control's centre is mapped into window coordinates because the click goes to the window's
  // QWindow, not to the control.
  const QPoint at = control->mapTo(window, control->rect().center());
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
  // Processing events lets a click that was let through reach on_purge before the count is read.
  QApplication::processEvents();
}

TEST_F(QtBoxTest, TheWindowBehindAnOpenBoxTakesNoInput) {
  QWidget* purge = ui::qt::control_widget("Win1", "Btn1");
  when_a_box_opens([&](QWidget* box) {
    click_through_window_system(window, purge);
    press(box, QMessageBox::Ok);
  });
  ui::MSGINFO(rt::Value("Završeno."));
  // The click made while the box was open must not count. The same click after the box closes must
  // count once, which shows the first click was blocked rather than misaimed.
  EXPECT_EQ(purges, 0);
  click_through_window_system(window, purge);
  EXPECT_EQ(purges, 1) << "the button works once the box is closed";
}

TEST_F(QtBoxTest, WaitBoxPollsUntilDone) {
  int polls = 0;
  QString button_text;
  // This watcher only reads the button's text and presses nothing. The box must close by itself
  // once the poll reports done, and it assumes the box holds a QPushButton.
  when_a_box_opens([&](QWidget* box) { button_text = box->findChild<QPushButton*>()->text(); });
  EXPECT_TRUE(
      ui::wait_box(ui_testing::cp("Čekam zaključani zapis..."), "Odustani", [&] { return ++polls == 4; }));
  // wait_box returns true right after the fourth poll, the first one to return true.
  EXPECT_EQ(polls, 4);
  EXPECT_EQ(button_text, "Odustani");
  // No modal widget remains afterwards, so the box has closed itself.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(QtBoxTest, WaitBoxButtonGivesUpWithoutAnotherPoll) {
  int polls = 0, polls_when_pressed = -1;
  QString text;
  when_a_box_opens([&](QWidget* box) {
    text = box->findChild<QLabel*>()->text();
    // The poll count at the moment of the click is recorded. Equality below means wait_box called
    // the poll no more times after the button was pressed.
    polls_when_pressed = polls;
    QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
  });
  EXPECT_FALSE(ui::wait_box("Waiting <for> the lock", "Odustani", [&] {
    ++polls;
    return false;
  }));
  EXPECT_EQ(polls, polls_when_pressed);
  // The label shows the angle brackets as they were given, with no markup taken from them.
  EXPECT_EQ(text, "Waiting <for> the lock");
}

}  // namespace

// Shows a Yes/No box and an OK box in the Qt toolkit, as the tool does, and prints
// "yes|no|ok|title": the texts of their standard buttons and the OK box's title.
CHILD_ROUTINE(standard_buttons) {
  // This runs in a child process whose locale the parent sets. It prints one line, such as
  // "&Da|&Ne|U redu|Information" for Croatian.
  ui::qt::install();
  QString yes, no, ok, title;
  when_a_box_opens([&](QWidget* box) {
    auto* message = static_cast<QMessageBox*>(box);
    yes = message->button(QMessageBox::Yes)->text();
    no = message->button(QMessageBox::No)->text();
    // No closes the Yes/No box, and then a second watcher is armed for the OK box.
    press(box, QMessageBox::No);
  });
  ui::MSGYESNO(rt::Value("Nastaviti?"));
  when_a_box_opens([&](QWidget* box) {
    auto* message = static_cast<QMessageBox*>(box);
    ok = message->button(QMessageBox::Ok)->text();
    title = message->windowTitle();
    press(box, QMessageBox::Ok);
  });
  ui::MSGINFO(rt::Value("Gotovo."));
  // The four texts are joined with '|' and sent to the parent as one line.
  testing_support::tell_parent(QStringList{yes, no, ok, title}.join('|').toStdString());
  return 0;
}

namespace {

// Each case pairs a locale with the line the child is expected to print for it.
struct ButtonLanguage {
  const char* name;
  const char* locale;
  const char* buttons;  // "yes|no|ok|title" as shown
};

// Tests are printed by the case's name alone.
void PrintTo(const ButtonLanguage& language, std::ostream* out) { *out << language.name; }

class StandardButtonTest : public ::testing::TestWithParam<ButtonLanguage> {};

// The standard buttons speak the operator's language, as Windows labels them in the
// language of the system; English where Qt has no translation. The titles stay.
TEST_P(StandardButtonTest, ShowsTheButtonsInTheUsersLanguage) {
  // The child runs the standard_buttons routine with LC_ALL set to the case's locale, LANGUAGE set
  // empty and Qt on the offscreen platform.
  testing_support::ChildProcess child(
      testing_support::child_command("standard_buttons"),
      {{"LC_ALL", GetParam().locale}, {"LANGUAGE", ""}, {"QT_QPA_PLATFORM", "offscreen"}});
  // The child's single line must match the case's expected buttons, and the child must exit with
  // status 0.
  EXPECT_EQ(child.read_line(), GetParam().buttons);
  EXPECT_EQ(child.wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, StandardButtonTest,
    ::testing::Values(ButtonLanguage{"Croatian", "hr_HR.UTF-8", "&Da|&Ne|U redu|Information"},
                      ButtonLanguage{"Unknown", "xx_YY.UTF-8", "&Yes|&No|OK|Information"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
