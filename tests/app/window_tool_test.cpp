// The tool in its real window, Qt on the offscreen platform or the native Windows
// controls under Wine (window_hands.h): a double click toggles the mark in the file and
// on the screen; the purge asks, removes and tells; its boxes keep the operator's
// clicks away from the window, and closing is refused while it works.
#include <gtest/gtest.h>

#include "app/delvoka.h"
#include "app/main_window.h"
#include "app/window_restore.h"
#include "runtime/os/os.h"
#include "runtime/text/codepage.h"
#include "tests/app/tool_fixture.h"
#include "tests/app/window_hands.h"
#include "tests/support/child.h"
#include "ui/memory_toolkit.h"
#include "ui/ui.h"

namespace {

namespace main_window = delvoka::main_window;

using app_testing::BoxButton;
using app_testing::ClientInTable;
using app_testing::OpenBox;
using testing_support::ChildProcess;

class WindowToolTest : public app_testing::ToolTest {
 protected:
  std::unique_ptr<app_testing::WindowHands> hands = app_testing::window_hands();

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
    hands->run([] { delvoka::MAIN(); });
    EXPECT_TRUE(hands->finished());
  }
  // Steps: a click on a button once the grid lists `rows` clients; a button pressed in
  // the box whose text contains `part`; the window closed once the grid lists `rows`.
  std::function<bool()> click_when_listed(int rows, const char* name) {
    return [this, rows, name] {
      if (hands->shown_rows() != rows) return false;
      hands->click_button(name);
      return true;
    };
  }
  std::function<bool()> press(const char* part, BoxButton button) {
    return [this, part, button] { return hands->press_in_box(part, button); };
  }
  std::function<bool()> close_when_listed(int rows) {
    return [this, rows] { return hands->shown_rows() == rows && hands->close_window(); };
  }
};

TEST_F(WindowToolTest, ADoubleClickOnARowTogglesTheMarkInTheFileAndOnTheScreen) {
  write_client_table({{1, "Prvi"}, {2, "Đurđa"}});
  std::string picture_after;
  hands->add([&] {
    if (hands->shown_rows() != 2) return false;
    hands->double_click_row(2);
    return true;
  });
  hands->add([&] {
    picture_after = hands->row_picture(2);
    return hands->close_window();
  });
  run_in_window();
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi"}, {2, "Đurđa", true}}));
  EXPECT_EQ(picture_after, "da") << "the check shows in the row";
}

TEST_F(WindowToolTest, ThePurgeAsksRemovesTheMarkedClientsFoldersAndRecordAndTellsWhenDone) {
  write_client_table({{1, "Prvi"}, {2, "Šime", true}, {3, "Treći"}});
  tree.write("DATA/TUMBRELA/KL_002/knjiga.txt", "2");
  tree.write("DATA/FIZO/KL_002/a/b.txt", "2");
  tree.write("DATA/FIZO/KL_003/ostaje.txt", "3");
  std::string caption_during_run, caption_after_run;
  bool enabled_during_run = true;
  hands->add(click_when_listed(3, main_window::purge_button));
  hands->add(press("Nastaviti s brisanjem?", BoxButton::yes));
  hands->add([&] {
    OpenBox box;
    if (!hands->find_box("Završeno.", box)) return false;
    caption_during_run = hands->caption(main_window::purge_button);
    enabled_during_run = hands->enabled(main_window::purge_button);
    return hands->press_in_box("Završeno.", BoxButton::ok);
  });
  hands->add([&] {
    caption_after_run = hands->caption(main_window::purge_button);
    return hands->shown_rows() == 2 && hands->close_window();
  });
  run_in_window();
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi"}, {3, "Treći"}}));
  EXPECT_FALSE(tree.exists("DATA/TUMBRELA/KL_002"));
  EXPECT_FALSE(tree.exists("DATA/FIZO/KL_002"));
  EXPECT_TRUE(tree.exists("DATA/FIZO/KL_003/ostaje.txt"));
  EXPECT_EQ(caption_during_run, "Šime") << "the client's name on the button during the run";
  EXPECT_FALSE(enabled_during_run);
  EXPECT_EQ(caption_after_run, "Briši označene") << "and the caption back after it";
}

// The wait box of the record lock: the window behind it takes no input (a double click
// would toggle client 3), closing it is refused while the run works, and the box closes
// itself once the lock comes free.
TEST_F(WindowToolTest, TheLockWaitBoxKeepsClicksAwayRefusesClosingAndClosesWhenTheLockComesFree) {
  write_client_table({{1, "Prvi"}, {2, "Drugi", true}, {3, "Treći"}});
  ChildProcess holder = hold_record_lock(2);
  ASSERT_EQ(holder.read_line(), "locked");
  OpenBox wait_box;
  bool window_took_input = true, visible_after_refusal = false;
  hands->add(click_when_listed(3, main_window::purge_button));
  hands->add(press("Nastaviti s brisanjem?", BoxButton::yes));
  hands->add([&] {
    if (!hands->find_box("Čekam da drugi program", wait_box)) return false;
    window_took_input =
        hands->takes_input(main_window::client_grid) || hands->takes_input(main_window::help_button);
    hands->double_click_row(3);
    hands->ask_to_close();
    return true;
  });
  hands->add([&] {
    if (!hands->press_in_box("Brisanje je u tijeku. Pričekajte kraj.", BoxButton::ok)) return false;
    visible_after_refusal = true;
    holder.send_line("release");
    return true;
  });
  hands->add([&] {
    holder.wait();  // the pack follows the box; the holder must have let go of the table
    visible_after_refusal = visible_after_refusal && hands->window_visible();
    return hands->press_in_box("Završeno.", BoxButton::ok);
  });
  hands->add(close_when_listed(2));
  run_in_window();
  EXPECT_EQ(wait_box.text, "Čekam da drugi program otpusti klijenta Drugi.");
  EXPECT_EQ(wait_box.buttons, std::vector<std::string>{"Odustani"});
  EXPECT_FALSE(window_took_input);
  EXPECT_TRUE(visible_after_refusal) << "closing is refused during the run";
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi"}, {3, "Treći"}}));
}

TEST_F(WindowToolTest, NoAnswerToTheQuestionChangesNothing) {
  write_client_table({{1, "Prvi", true}});
  tree.write("DATA/TUMBRELA/KL_001/knjiga.txt", "1");
  hands->add(click_when_listed(1, main_window::purge_button));
  hands->add(press("Nastaviti s brisanjem?", BoxButton::no));
  hands->add(close_when_listed(1));
  run_in_window();
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi", true}}));
  EXPECT_TRUE(tree.exists("DATA/TUMBRELA/KL_001/knjiga.txt"));
}

TEST_F(WindowToolTest, TheHelpButtonShowsItsLineInAnInformationBoxWithTheLettersAsWritten) {
  write_client_table({{1, "Prvi"}});
  OpenBox help;
  hands->add(click_when_listed(1, main_window::help_button));
  hands->add(
      [&] { return hands->find_box("Dva puta", help) && hands->press_in_box("Dva puta", BoxButton::ok); });
  hands->add(close_when_listed(1));
  run_in_window();
  EXPECT_EQ(help.text, "Dva puta klikni za označavanje klijenta.");
  EXPECT_EQ(help.title, "Information");
}

// The "Ne" box comes while the client's folders go, under its record lock: the box lets
// no double click through to the toggle, whose unlock would release that lock.
TEST_F(WindowToolTest, WhileTheNeBoxIsOpenTheClientStaysLocked) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi"}});
  tree.write("DATA/TUMBRELA/KL_001", "a file where the folder should be");
  std::string probe;
  hands->add(click_when_listed(2, main_window::purge_button));
  hands->add(press("Nastaviti s brisanjem?", BoxButton::yes));
  hands->add([&] {
    OpenBox box;
    if (!hands->find_box("Ne", box) || box.text != "Ne") return false;
    hands->double_click_row(2);  // would toggle client 2 and release client 1's lock, were it let through
    hands->let_events_through();
    ChildProcess other = hold_record_lock(1);
    probe = other.read_line();
    other.send_line("done");
    other.wait();
    return hands->press_in_box("Ne", BoxButton::ok);
  });
  hands->add(press("Završeno.", BoxButton::ok));
  hands->add(close_when_listed(2));
  run_in_window();
  EXPECT_EQ(probe, "refused");
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi", true}, {2, "Drugi"}}));
}

// The restore from the grid's context menu: the archive chosen in the platform's own file
// dialog, which starts in ARHIVA, the question, the restore the program has set (here
// one that appends the client's record) and its message, and the list filled again.
TEST_F(WindowToolTest, TheGridsMenuRestoresAClientFromAnArchiveChosenInTheFileDialog) {
  write_client_table({{1, "Prvi"}});
  const std::string archive = "ARHIVA/KL_007_20261217-203015_Vraceni.zip";
  tree.write(archive, "PK");
  std::vector<std::string> restored, items;
  std::string dialog_folder;
  const delvoka::RestoreArchive previous = delvoka::set_restore_archive([&](const std::string& path) {
    restored.push_back(path);
    append_client(7, "Vraćeni");
    return delvoka::RestoreOutcome{true, rt::utf8_to_cp1250("Klijent 7 Vraćeni je vraćen iz arhive.")};
  });
  hands->add([&] {
    if (hands->shown_rows() != 1) return false;
    hands->right_click_row(1);
    return true;
  });
  hands->add([&] { return hands->choose_in_menu("Vrati klijenta iz arhive...", items); });
  hands->add([&] { return hands->open_in_file_dialog(tree / archive, dialog_folder); });
  hands->add(press("Vratiti klijenta iz arhive KL_007_20261217-203015_Vraceni.zip?", BoxButton::yes));
  hands->add(press("Klijent 7 Vraćeni je vraćen iz arhive.", BoxButton::ok));
  hands->add(close_when_listed(2));
  run_in_window();
  delvoka::set_restore_archive(previous);
  EXPECT_EQ(items, std::vector<std::string>{"Vrati klijenta iz arhive..."});
  ASSERT_EQ(restored.size(), 1u);
  const auto same_file = [](const std::string& a, const std::string& b) {
    auto first = os::platform().file_id(a), second = os::platform().file_id(b);
    return first.ok() && second.ok() && first.value() == second.value();
  };
  EXPECT_TRUE(same_file(restored[0], tree / archive)) << restored[0];
  EXPECT_TRUE(same_file(dialog_folder, tree / "ARHIVA")) << dialog_folder;
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi"}, {7, "Vraćeni"}}));
}

}  // namespace
