// The main window's contract as the tool's routines rely on it, held against every
// toolkit the build has (in memory, Qt, Win32), one table for all: names without
// regard to case, rows read back as added, the selection, activation, the buttons, the
// close guard, the toolkit's error records and its name in the error report; and in the
// windows that are drawn, the controls' places (at the window's DPI) and tab order, the
// marks' pictures, the texts' letters, the rows taken in at once and the scrolling of a
// large grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "runtime/error/errorsys.h"
#include "runtime/text/codepage.h"
#include "tests/ui/screens.h"
#include "tests/ui/ui_fixture.h"
#include "ui/memory_toolkit.h"
#include "ui/ui.h"

namespace {

using ui_testing::client_row;
using ui_testing::cp;
using ui_testing::ErrorRecorder;
using ui_testing::Screen;

using ScreenFactory = std::unique_ptr<Screen> (*)();

// Parameterized fixture: each parameter is a factory that builds the Screen for one toolkit, so
// every TEST_P below runs once per toolkit the build lists in toolkits, through the same ui calls.
class WindowContract : public ::testing::TestWithParam<ScreenFactory> {
 protected:
  void SetUp() override {
    // GetParam yields the factory itself; calling it builds a fresh Screen for each test, so no
    // window state carries from one test to the next.
    screen = GetParam()();
    screen->install(in_loop);
  }
  // Installs the in-memory toolkit again with a default argument, replacing whatever the screen
  // installed, so the next test starts from it.
  void TearDown() override { ui::memory::install({}); }

  void define(ui_testing::MainWindowActions actions = {}) {
    // The caller's on_init is captured by value before actions.on_init is overwritten; capturing
    // the member instead would make the wrapper call itself. init_done always runs after the
    // caller's init, even when none was given.
    actions.on_init = [this, init = actions.on_init] {
      if (init) init();
      screen->init_done();
    };
    ui_testing::define_main_window(actions);
  }
  // Clears the grid, then adds rows 1..rows with mark i % 2, name "Klijent i" and code 100 + i;
  // fill(3) gives (1, "Klijent 1", "101"), (0, "Klijent 2", "102") and (1, "Klijent 3", "103").
  void fill(int rows) {
    ui::DOMETHOD("Win1", "klijenti", "deleteallitems");
    for (int i = 1; i <= rows; ++i) {
      ui::DOMETHOD("Win1", "klijenti", "additem",
                   client_row(i % 2, "Klijent " + std::to_string(i), std::to_string(100 + i)));
    }
  }
  // Activates the window; `during` runs inside its event loop, then the window closes.
  void activate(std::function<void()> during) {
    // in_loop must be set before Activate, because Activate runs the event loop in which the
    // screen calls it.
    in_loop = std::move(during);
    ui::DOMETHOD("Win1", "Activate");
  }
  // The argument stays an empty Value for properties that take none, such as itemcount and value.
  rt::Value get(const char* property, rt::Value argument = rt::Value()) {
    return ui::GETPROPERTY("Win1", "klijenti", property, argument);
  }

  // Built in SetUp and used by every helper and test for the whole test.
  std::unique_ptr<Screen> screen;
  // Filled only by activate; empty until then.
  std::function<void()> in_loop;
};

// The fatal error report's information line says which toolkit the program runs on:
// the Windows build's window is no Qt window.
TEST_P(WindowContract, TheErrorReportNamesTheVersionAndThisToolkit) {
  // at() throws on a screen name missing from this map, which fails the test instead of comparing
  // against an empty label.
  const std::map<std::string, std::string> own_names = {
      {"memory", "in-memory window"}, {"qt", "Qt 6"}, {"win32", "Win32"}};
  EXPECT_EQ(rt::toolkit_version_text(),
            std::string("Delvoka UI ") + DELVOKA_PROJECT_VERSION + " (" + own_names.at(screen->name()) + ")");
}

// Names are matched without regard to case, blanks in a name survive, and a row past the end reads
// as mark 0 with empty texts.
TEST_P(WindowContract, RowsReadBackAsAddedWithANumberFirst) {
  define();
  fill(3);
  // Window, control and method are given in other cases than fill uses, yet they reach the same
  // grid and remove its three rows.
  ui::DOMETHOD("win1", "KLIJENTI", "DeleteAllItems");
  ui::DOMETHOD("Win1", "klijenti", "additem", client_row(1, cp("Šišmiš d.o.o."), "7"));
  ui::DOMETHOD("Win1", "klijenti", "AddItem", client_row(0, "  Name with blanks ", "-5"));
  EXPECT_EQ(get("itemcount"), rt::Value(2));
  rt::Value first = get("item", rt::Value(1));
  ASSERT_TRUE(first.is_array());
  // The mark must come back as a number, not as text, before the whole row is compared.
  ASSERT_TRUE(first.array()[0].is_number());
  EXPECT_EQ(first, client_row(1, cp("Šišmiš d.o.o."), "7"));
  EXPECT_EQ(get("item", rt::Value(2)), client_row(0, "  Name with blanks ", "-5"));
  // Only two rows exist, so row 3 reads as the empty row.
  EXPECT_EQ(get("item", rt::Value(3)), client_row(0, "", "")) << "a row the grid does not have";
}

TEST_P(WindowContract, WritingARowReplacesItAndRowZeroChangesNothing) {
  define();
  fill(3);
  // Row 2 is replaced in place; rows 0 and 4 (one past the three rows) are ignored without an
  // error, so the count stays 3 and rows 1 and 3 keep what fill gave them.
  ui::SETPROPERTY("Win1", "klijenti", "item", rt::Value(2), client_row(1, "Changed", "42"));
  ui::SETPROPERTY("Win1", "klijenti", "item", rt::Value(0), client_row(1, "Nowhere", "0"));
  ui::SETPROPERTY("Win1", "klijenti", "item", rt::Value(4), client_row(1, "Beyond", "0"));
  EXPECT_EQ(get("itemcount"), rt::Value(3));
  EXPECT_EQ(get("item", rt::Value(1)), client_row(1, "Klijent 1", "101"));
  EXPECT_EQ(get("item", rt::Value(2)), client_row(1, "Changed", "42"));
  EXPECT_EQ(get("item", rt::Value(3)), client_row(1, "Klijent 3", "103"));
}

TEST_P(WindowContract, TextsReadBackCutTo1023Bytes) {
  define();
  ui::DOMETHOD("Win1", "klijenti", "additem", client_row(0, std::string(1500, 'x'), "1"));
  // Element [1] is the name column: 1500 bytes were written, only the first 1023 are read back.
  EXPECT_EQ(get("item", rt::Value(1)).array()[1], rt::Value(std::string(1023, 'x')));
}

TEST_P(WindowContract, ActivationShowsRunsInitFocusesTheGridWithNoRowSelected) {
  std::vector<std::string> seen;
  define({.on_init = [&] {
    // Recording visibility here shows whether on_init ran after the window was shown.
    seen.push_back(screen->window_visible() ? "init after show" : "init before show");
    fill(5);
  }});
  activate([&] {
    seen.push_back("loop, focus on " + screen->focused_control());
    // value is the selected row; 0 means none is selected.
    EXPECT_EQ(get("value"), rt::Value(0)) << "row 1 was given at definition, but the grid was empty";
    EXPECT_EQ(get("itemcount"), rt::Value(5));
  });
  // The order proves that init ran after the window was shown and before the loop body, where
  // focus was already on the grid.
  EXPECT_EQ(seen, (std::vector<std::string>{"init after show", "loop, focus on Klijenti"}));
  // Once activate returns, the loop has ended and the window is hidden.
  EXPECT_FALSE(screen->window_visible());
}

TEST_P(WindowContract, DoubleClickRunsTheActionWithTheRowOrZeroBelowTheRows) {
  std::vector<rt::Value> values;
  define({.on_double_click = [&] { values.push_back(get("value")); }});
  activate([&] {
    fill(3);
    // Row 2 selects it and runs the action, which reads value 2; row 0 stands for a click below
    // the last row, which runs the action with value 0.
    screen->double_click_row(2);
    screen->double_click_row(0);
  });
  EXPECT_EQ(values, (std::vector<rt::Value>{rt::Value(2), rt::Value(0)}));
}

// A list operated by the keyboard alone: Space or Enter on the selected row does what a
// double click does, once per press however long the key is held.
TEST_P(WindowContract, SpaceOrEnterOnTheSelectedRowRunsTheDoubleClickAction) {
  std::vector<rt::Value> values;
  bool keyboard = true;
  define({.on_double_click = [&] { values.push_back(get("value")); }});
  activate([&] {
    fill(4);
    // Only this first press's result is kept: it reports whether the toolkit has a keyboard at
    // all.
    keyboard = screen->press_key_on_row(2, ui_testing::Key::space, false);
    screen->press_key_on_row(4, ui_testing::Key::enter, false);
    // The true argument marks a held, repeating key; neither held press may run the action again,
    // so only rows 2 and 4 are recorded.
    screen->press_key_on_row(3, ui_testing::Key::space, true);
    screen->press_key_on_row(3, ui_testing::Key::enter, true);
  });
  if (!keyboard) GTEST_SKIP() << "the in-memory window has no keyboard";
  EXPECT_EQ(values, (std::vector<rt::Value>{rt::Value(2), rt::Value(4)}));
}

// Enter on a question presses its default button: No where the caller asked for it
// (the purge's question), Yes otherwise.
TEST_P(WindowContract, EnterOnAQuestionPressesItsDefaultButton) {
  std::vector<bool> answers;
  bool keyboard = true;
  define();
  activate([&] {
    for (const bool default_no : {true, false}) {
      // Enter is armed before MSGYESNO, because MSGYESNO blocks until the box is answered.
      keyboard = screen->press_enter_on_next_box();
      if (!keyboard) return;
      // With default_no true, Enter answers No (false); with false, it answers Yes (true).
      answers.push_back(ui::MSGYESNO(rt::Value(cp("Nastaviti s brisanjem?")), {.default_no = default_no}));
    }
  });
  if (!keyboard) GTEST_SKIP() << "the in-memory window has no keyboard (its terminal takes no bare Enter)";
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

TEST_P(WindowContract, ButtonsAnswerToAnyCaseAndIgnoreClicksWhileDisabled) {
  int purges = 0;
  define({.on_purge = [&] { ++purges; }});
  activate([&] {
    // Counted: 1. The next click comes while the button is disabled and is ignored; the last one,
    // after enabling, makes 2.
    screen->click_button("Btn1");
    ui::SETPROPERTY("Win1", "BTN1", "enabled", rt::Value(false));
    // The caption is set through differently cased window and control names, then read back under
    // a third spelling.
    ui::SETPROPERTY("WIN1", "btn1", "Caption", rt::Value(cp("Čekam...")));
    screen->click_button("Btn1");
    EXPECT_EQ(ui::GETPROPERTY("Win1", "Btn1", "caption"), rt::Value(cp("Čekam...")));
    EXPECT_EQ(ui::GETPROPERTY("Win1", "Btn1", "enabled"), rt::Value(false));
    ui::SETPROPERTY("Win1", "btn1", "enabled", rt::Value(true));
    screen->click_button("Btn1");
  });
  EXPECT_EQ(purges, 2);
}

TEST_P(WindowContract, ProcessMessagesDeliversAQueuedDoubleClickInsideAnAction) {
  std::vector<rt::Value> toggled;
  define({.on_double_click = [&] { toggled.push_back(get("value")); },
          .on_purge =
              [&] {
                // The double click is only queued here, so the action has not run yet on the next
                // line.
                screen->queue_double_click(3);
                EXPECT_TRUE(toggled.empty());
                // PROCESSMESSAGES delivers the queued click while the purge action is still
                // running.
                ui::PROCESSMESSAGES();
                EXPECT_EQ(toggled, std::vector<rt::Value>{rt::Value(3)});
              }});
  activate([&] {
    fill(4);
    screen->click_button("Btn1");
  });
  // The click ran once, inside the purge, and was not delivered again after it returned.
  EXPECT_EQ(toggled.size(), 1u);
}

TEST_P(WindowContract, CenterUsesTheScreenWidthAndTheAvailableHeight) {
  define();
  ui::DOMETHOD("Win1", "Center");
  // scaled converts the defined sizes to the window's DPI; at scale 1 on a 1920-pixel-wide screen
  // the left edge is (1920 - 400) / 2 = 760. The top uses the available height, not the full
  // screen height.
  EXPECT_EQ(screen->window_left(), (screen->screen_width() - screen->scaled(400)) / 2);
  EXPECT_EQ(screen->window_top(), (screen->available_height() - screen->scaled(480)) / 2);
}

TEST_P(WindowContract, TheCloseGuardKeepsTheWindowOpen) {
  bool allow = false;
  int asked = 0;
  define();
  // The guard's result decides whether a close request succeeds; asked counts each time it is
  // consulted.
  ui::set_close_guard("win1", [&] {
    ++asked;
    return allow;
  });
  activate([&] {
    EXPECT_FALSE(screen->close_window());
    EXPECT_TRUE(screen->window_visible());
    allow = true;
    EXPECT_TRUE(screen->close_window());
    EXPECT_FALSE(screen->window_visible());
  });
  // At least two, not exactly two: a toolkit may consult the guard more than once per close.
  EXPECT_GE(asked, 2);
}

int count_of(const std::vector<std::string>& items, const std::string& item) {
  // Counts exact matches, so a caption that only contains the item is not counted.
  return static_cast<int>(std::count(items.begin(), items.end(), item));
}

// The window's command is in both of its menus, once, under the caption last given
// (letters and "&" as they are), and nowhere while none is set; choosing it runs its
// action once, from either menu.
TEST_P(WindowContract, TheCommandIsInBothMenusUnderItsCaptionAndRunsWhenChosen) {
  // The second caption holds "&", which the menu must show as it is, not as a shortcut marker.
  const std::string first = "Vrati klijenta iz arhive...", last = "Vrati Đurđu & Co iz arhive...";
  const ui_testing::Menu menus[] = {ui_testing::Menu::window, ui_testing::Menu::grid};
  std::vector<std::string> ran;
  define();
  activate([&] {
    fill(2);
    for (const ui_testing::Menu menu : menus) {
      // open_menu with an item chooses that item if the menu has it, so this also checks that
      // nothing runs.
      EXPECT_EQ(count_of(screen->open_menu(menu, first), first), 0) << "before any command";
    }
    ui::set_window_command("win1", cp(first.c_str()), [&] { ran.push_back("first"); });
    // A second call for the same window, under a different case of its name, replaces the first
    // command rather than adding one.
    ui::set_window_command("WIN1", cp(last.c_str()), [&] { ran.push_back("last"); });
    for (const ui_testing::Menu menu : menus) {
      const std::size_t before = ran.size();
      // An empty item chooses nothing; the menu is only read and closed.
      const std::vector<std::string> items = screen->open_menu(menu, "");
      EXPECT_EQ(count_of(items, last), 1) << static_cast<int>(menu);
      EXPECT_EQ(count_of(items, first), 0) << static_cast<int>(menu) << ": replaced";
      EXPECT_EQ(ran.size(), before) << "closing the menu chooses nothing";
      screen->open_menu(menu, last);
      EXPECT_EQ(ran.size(), before + 1) << static_cast<int>(menu);
    }
    // An empty action removes the command from both menus.
    ui::set_window_command("Win1", cp(last.c_str()), {});
    for (const ui_testing::Menu menu : menus) {
      EXPECT_EQ(count_of(screen->open_menu(menu, last), last), 0) << static_cast<int>(menu) << ": taken away";
    }
  });
  // Only the last command ran, once from each menu.
  EXPECT_EQ(ran, (std::vector<std::string>{"last", "last"}));
}

// One table row: a label for failure messages, the misusing call and the error description it must
// produce.
struct Misuse {
  const char* what;
  std::function<void()> call;
  const char* description;
};

TEST_P(WindowContract, MisuseRaisesTheToolkitsErrorRecord) {
  define();
  // Each description names the window or control as it was defined (Btn1, Klijenti), not as the
  // call spelled it.
  const Misuse cases[] = {
      {"undefined window", [] { ui::DOMETHOD("Win9", "Center"); },
       "Window: Win9 is not defined. Program terminated."},
      {"undefined control", [] { ui::GETPROPERTY("Win1", "Btn3", "caption"); },
       "Control: Btn3 Of Win1 Not defined. Program terminated."},
      {"undefined control's window", [] { ui::SETPROPERTY("Win2", "btn1", "enabled", rt::Value(true)); },
       "Window: Win2 is not defined. Program terminated."},
      {"row of two",
       [] {
         ui::DOMETHOD("Win1", "klijenti", "additem", rt::Value(rt::Array{1, "a"}));
       },
       "Grid.AddItem: Item size mismatch. Program terminated."},
      {"row of four",
       [] {
         ui::DOMETHOD("Win1", "klijenti", "additem", rt::Value(rt::Array{1, "a", "b", "c"}));
       },
       "Grid.AddItem: Item size mismatch. Program terminated."},
      {"row that is no array", [] { ui::DOMETHOD("Win1", "klijenti", "additem", rt::Value("a")); },
       "Grid.AddItem: Item size mismatch. Program terminated."},
      {"unknown verb", [] { ui::DOMETHOD("Win1", "btn1", "additem", client_row(0, "a", "1")); },
       "Control: Btn1 Of Win1 has no method additem. Program terminated."},
      {"unknown property", [] { ui::GETPROPERTY("Win1", "klijenti", "colour"); },
       "Control: Klijenti Of Win1 has no property colour. Program terminated."},
      {"command of an undefined window", [] { ui::set_window_command("Win2", "Vrati", [] {}); },
       "Window: Win2 is not defined. Program terminated."},
  };
  for (const Misuse& misuse : cases) {
    // A fresh recorder for each case, so each call's records are counted from zero.
    ErrorRecorder recorder;
    misuse.call();
    // Exactly one record: a misuse may not raise a second error.
    ASSERT_EQ(recorder.records.size(), 1u) << misuse.what;
    const rt::ERROR_& error = recorder.records[0];
    EXPECT_EQ(error.DESCRIPTION(), misuse.description) << misuse.what;
    EXPECT_EQ(error.SEVERITY(), 3) << misuse.what;
    EXPECT_EQ(error.GENCODE(), 0) << misuse.what;
    EXPECT_EQ(error.SUBCODE(), 0) << misuse.what;
    EXPECT_EQ(error.SUBSYSTEM(), ui::toolkit_subsystem) << misuse.what;
  }
  // None of the three malformed rows reached the grid.
  EXPECT_EQ(get("itemcount"), rt::Value(0)) << "no misused row was added";
}

TEST_P(WindowContract, ControlsSitWhereTheyAreDefinedInTabOrder) {
  if (!screen->draws()) GTEST_SKIP() << "the in-memory window has no places and no keyboard";
  define();
  activate([&] {
    // Places are given in the defined units; the loop scales them to the window's DPI before
    // comparing.
    const struct {
      const char* name;
      ui_testing::Place place;
    } controls[] = {{"img1", {0, 0, 407, 54}},
                    {"Klijenti", {10, 70, 370, 330}},
                    {"Btn1", {120, 410, 160, 22}},
                    {"Btn2", {360, 410, 20, 22}}};
    for (const auto& expected : controls) {
      const ui_testing::Place& defined = expected.place;
      const ui_testing::Place shown{screen->scaled(defined.left), screen->scaled(defined.top),
                                    screen->scaled(defined.width), screen->scaled(defined.height)};
      EXPECT_EQ(screen->place(expected.name), shown) << expected.name;
      EXPECT_TRUE(screen->enabled(expected.name)) << expected.name;
    }
    ASSERT_EQ(screen->focused_control(), "Klijenti");
    // Tab moves from the grid to Btn1, then to Btn2, and wraps back to the grid.
    for (const char* next : {"Btn1", "Btn2", "Klijenti"}) {
      screen->press_tab();
      EXPECT_EQ(screen->focused_control(), next) << "Tab to " << next;
    }
    EXPECT_EQ(screen->caption("Btn1"), "Briši označene");
  });
}

TEST_P(WindowContract, TheFirstColumnShowsTheMarksPictureAndNoText) {
  if (!screen->draws()) GTEST_SKIP() << "the in-memory window shows no pictures";
  define();
  ui::DOMETHOD("Win1", "Klijenti", "additem", client_row(1, "Marked", "1"));
  ui::DOMETHOD("Win1", "Klijenti", "additem", client_row(0, "Plain", "2"));
  ui::DOMETHOD("Win1", "Klijenti", "additem", client_row(7, "No such picture", "3"));
  // Mark 1 shows "da", mark 0 shows "ne", and mark 7 shows no picture without raising an error.
  const char* pictures[] = {"da", "ne", ""};
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(screen->row_picture(row), pictures[row - 1]) << row;
    // Column 1 holds only the picture, so its text is empty.
    EXPECT_EQ(screen->cell_text(row, 1), "") << row;
  }
  // Rewriting row 1 with mark 0 changes its picture from "da" to "ne".
  ui::SETPROPERTY("Win1", "Klijenti", "item", rt::Value(1), client_row(0, "Marked", "1"));
  EXPECT_EQ(screen->row_picture(1), "ne");
}

// Every byte but NUL, which no window text carries; the five bytes Windows-1250 leaves
// undefined show as the C1 controls of the same value.
TEST_P(WindowContract, EveryByteOfANameAndACaptionShowsAsItsLetter) {
  std::string every_byte;
  // Bytes 1 to 255 in order; byte 0 is left out.
  for (int byte = 1; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  define();
  ui::DOMETHOD("Win1", "Klijenti", "additem", client_row(0, every_byte, "1"));
  ui::DOMETHOD("Win1", "Klijenti", "additem", client_row(0, "\x8A\x81", "2"));
  ui::SETPROPERTY("Win1", "btn1", "caption", rt::Value(every_byte));
  // Column 2 is the name; the expected text is the Windows-1250 conversion of the same bytes.
  EXPECT_EQ(screen->cell_text(1, 2), rt::cp1250_to_utf8(every_byte));
  EXPECT_EQ(screen->cell_text(2, 2), "\u0160\u0081") << "Windows-1250 0x8A is Š, 0x81 undefined";
  EXPECT_EQ(screen->caption("Btn1"), rt::cp1250_to_utf8(every_byte));
}

TEST_P(WindowContract, ButtonCaptionsShowAmpersandsAsTheyAre) {
  define();
  ui::SETPROPERTY("Win1", "btn1", "caption", rt::Value(cp("Žito & Co")));
  // The caption shows the "&" as it is, not as a keyboard mnemonic.
  EXPECT_EQ(screen->caption("Btn1"), "Žito & Co");
  ui::SETPROPERTY("Win1", "btn1", "enabled", rt::Value(false));
  EXPECT_FALSE(screen->enabled("Btn1"));
}

TEST_P(WindowContract, WhileNotRepaintingRowsAreTakenInAllAtOnce) {
  define();
  // While updates are off, rows go into the grid's data but are not shown.
  ui::DOMETHOD("Win1", "Klijenti", "disableupdate");
  fill(500);
  EXPECT_EQ(get("itemcount"), rt::Value(500));
  EXPECT_EQ(get("item", rt::Value(500)), client_row(0, "Klijent 500", "600"));
  if (screen->draws()) {
    // Checked only on drawn windows; the in-memory window has no display to lag behind.
    EXPECT_EQ(screen->shown_rows(), 0) << "not taken in yet";
  }
  ui::DOMETHOD("Win1", "Klijenti", "enableupdate");
  // enableupdate takes in all 500 pending rows at once.
  EXPECT_EQ(screen->shown_rows(), 500);
  EXPECT_EQ(screen->cell_text(500, 2), "Klijent 500");
}

TEST_P(WindowContract, TenThousandRowsFillAndShow) {
  define();
  activate([&] {
    ui::DOMETHOD("Win1", "Klijenti", "disableupdate");
    fill(10000);
    ui::DOMETHOD("Win1", "Klijenti", "enableupdate");
    ui::DOMETHOD("Win1", "Klijenti", "refresh");
    ui::PROCESSMESSAGES();
    EXPECT_EQ(screen->shown_rows(), 10000);
    EXPECT_EQ(screen->cell_text(10000, 2), "Klijent 10000");
    // Column 3 is the code, 100 + 10000 for the last row.
    EXPECT_EQ(screen->cell_text(10000, 3), "10100");
    if (screen->draws()) {
      // Scrolling to the end must leave row 10000 visible at the bottom.
      EXPECT_EQ(screen->scroll_to_end(), 10000) << "the last row shows at the bottom";
    }
  });
}

// The in-memory screen is always listed; Qt and Win32 are added only when the build defines their
// macros.
const ScreenFactory toolkits[] = {
    &ui_testing::memory_screen,
#ifdef DELVOKA_TEST_QT
    &ui_testing::qt_screen,
#endif
#ifdef DELVOKA_TEST_WIN32
    &ui_testing::win32_screen,
#endif
};

// Each test name ends in the screen's name, so a failure shows which toolkit it came from.
INSTANTIATE_TEST_SUITE_P(Toolkits, WindowContract, ::testing::ValuesIn(toolkits),
                         [](const auto& info) { return std::string(info.param()->name()); });

}  // namespace
