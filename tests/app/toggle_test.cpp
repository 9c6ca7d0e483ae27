// The delete-mark toggle and the waits for a record another program holds locked.
#include <gtest/gtest.h>

#include "app/folder_removal.h"
#include "app/main_window.h"
#include "app/mark_toggle.h"
#include "runtime/os/os.h"
#include "runtime/text/codepage.h"
#include "tests/app/tool_fixture.h"
#include "tests/support/child.h"

namespace {

namespace main_window = delvoka::main_window;

using app_testing::ClientInTable;
using app_testing::ToolTest;
using testing_support::ChildProcess;

// Answers boxes from the test's script, but plays a wait box itself: before every poll
// it moves work area 1 to a stray record, as any other routine could, and after a few
// polls it tells the program holding the lock to let go. A wait that did not position
// the work area again before each try would lock and change the stray record.
class ReleasingBoxes final : public ui::BoxResponder {
 public:
  ReleasingBoxes(ui::BoxResponder& script, ChildProcess& holder, long long stray_record)
      : script_(script), holder_(holder), stray_record_(stray_record) {}
  std::vector<ui::BoxRequest> waits;

  ui::BoxAnswer show(const ui::BoxRequest& box) override { return script_.show(box); }
  bool wait(const ui::BoxRequest& box, const std::function<bool()>& poll) override {
    waits.push_back(box);
    for (int polls = 1;; ++polls) {
      db::DBSELECTAREA(1);
      db::DBGOTO(stray_record_);
      if (poll()) return true;
      if (polls == 3) {
        holder_.send_line("release");
        holder_.wait();  // gone for good: the table is free for the pack that may follow
      }
      os::platform().sleep_ms(10);
    }
  }

 private:
  ui::BoxResponder& script_;
  ChildProcess& holder_;
  long long stray_record_;
};

class ToggleTest : public ToolTest {
 protected:
  std::vector<std::string> rows_after;
  ChildProcess lock_record(long long record) { return hold_record_lock(record); }
};

// What a toggle did belongs to the run of the tool it was made in.
TEST_F(ToggleTest, ARunOfTheToolStartsWithoutTheToggleOfAnEarlierRun) {
  write_client_table({{1, "Prvi"}});
  operator_script = [](ui::memory::Operator& window) { window.double_click(main_window::client_grid, 1); };
  run_tool();
  ASSERT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi", true}}));
  delvoka::ToggleOutcome at_start = delvoka::ToggleOutcome::toggled;
  operator_script = [&](ui::memory::Operator&) { at_start = delvoka::last_toggle(); };
  run_tool();
  EXPECT_EQ(at_start, delvoka::ToggleOutcome::none);
}

TEST_F(ToggleTest, ADoubleClickFlipsTheMarkInTheFileAndTheRow) {
  write_client_table({{1, "Prvi"}, {2, "Drugi", true, true}});
  operator_script = [this](ui::memory::Operator& window) {
    window.double_click(main_window::client_grid, 1);
    window.double_click(main_window::client_grid, 2);
    rows_after = grid_rows();
  };
  run_tool();
  EXPECT_EQ(rows_after, (std::vector<std::string>{"1|Prvi|1", "0|Drugi|2"}));
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi", true}, {2, "Drugi", false, true}}));
}

TEST_F(ToggleTest, ADoubleClickBelowTheRowsChangesNothing) {
  write_client_table({{1, "Prvi"}});
  const std::string table = tree.read("DATA/klijenti.dbf");
  operator_script = [this](ui::memory::Operator& window) {
    window.double_click(main_window::client_grid, 5);
    rows_after = grid_rows();
  };
  run_tool();
  EXPECT_EQ(rows_after, (std::vector<std::string>{"0|Prvi|1"}));
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), table);
}

TEST_F(ToggleTest, WaitsForTheRecordLockAndThenToggles) {
  write_client_table({{1, "Prvi"}, {2, "Drugi"}, {3, "Treći"}});
  ChildProcess holder = lock_record(2);
  ASSERT_EQ(holder.read_line(), "locked");
  ReleasingBoxes waiting(boxes, holder, 3);
  ui::ScopedBoxResponder use(waiting);
  operator_script = [this](ui::memory::Operator& window) {
    window.double_click(main_window::client_grid, 2);
    rows_after = grid_rows();
  };
  run_tool();
  EXPECT_EQ(rows_after, (std::vector<std::string>{"0|Prvi|1", "1|Drugi|2", "0|Treći|3"}));
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi"}, {2, "Drugi", true}, {3, "Treći"}}));
  ASSERT_EQ(waiting.waits.size(), 1u);
  EXPECT_EQ(rt::cp1250_to_utf8(waiting.waits[0].text), "Čekam da drugi program otpusti klijenta Drugi.");
  EXPECT_EQ(waiting.waits[0].button, "Odustani");
}

TEST_F(ToggleTest, AGivenUpWaitChangesNothing) {
  write_client_table({{1, "Prvi"}, {2, "Drugi"}});
  ChildProcess holder = lock_record(1);
  ASSERT_EQ(holder.read_line(), "locked");
  const std::string table = tree.read("DATA/klijenti.dbf");
  boxes.queue_wait_cancel_after(3);
  operator_script = [this](ui::memory::Operator& window) {
    window.double_click(main_window::client_grid, 1);
    rows_after = grid_rows();
  };
  run_tool();
  EXPECT_EQ(rows_after, (std::vector<std::string>{"0|Prvi|1", "0|Drugi|2"}));
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), table);
}

class PurgeLockTest : public ToggleTest {
 protected:
  void SetUp() override {
    ToggleTest::SetUp();
    make_module_folders();
  }
  void purge_and_look() { rows_after = run_one_purge(); }
};

TEST_F(PurgeLockTest, AGivenUpClientKeepsEveryFolderItsRecordAndItsMark) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi", true}});
  for (const char* module : delvoka::module_folders) {
    tree.write(std::string("DATA/") + module + "/KL_001/knjiga.txt", "client 1");
    tree.write(std::string("DATA/") + module + "/KL_002/knjiga.txt", "client 2");
  }
  ChildProcess holder = lock_record(1);
  ASSERT_EQ(holder.read_line(), "locked");
  boxes.queue_answer(true);
  boxes.queue_wait_cancel_after(2);
  purge_and_look();
  holder.send_line("release");
  holder.wait();
  for (const char* module : delvoka::module_folders) {
    EXPECT_EQ(tree.read(std::string("DATA/") + module + "/KL_001/knjiga.txt"), "client 1") << module;
    EXPECT_FALSE(tree.exists(std::string("DATA/") + module + "/KL_002")) << module;
  }
  // The holder still had the table open when the run packed, so client 2 is deleted
  // but not yet packed away.
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi", true}, {2, "Drugi", true, true}}));
  EXPECT_EQ(rows_after, (std::vector<std::string>{"1|Prvi|1", "1|Drugi|2"}));
  const auto log = activity_lines();
  ASSERT_GE(log.size(), 11u);
  EXPECT_EQ(log[5], stamped(rt::utf8_to_cp1250("Odustao od čekanja na zapis klijenta 1")));
  EXPECT_EQ(log[6], stamped("GRESKA! Klijent:1 Prvi NIJE pobrisan"));
  EXPECT_EQ(log[8], stamped("Klijent:2 Drugi je pobrisan"));
  EXPECT_EQ(log[9], stamped(rt::utf8_to_cp1250("Ukupno označeno:2 brisano:1")));
}

// Answers boxes from the test's script; at the "Ne" box, which comes while the client's
// folders are being removed, another program tries the client's record lock.
class LockProbingBoxes final : public ui::BoxResponder {
 public:
  LockProbingBoxes(ui::BoxResponder& script, std::function<std::string()> probe)
      : script_(script), probe_(std::move(probe)) {}
  std::vector<std::string> probes;

  ui::BoxAnswer show(const ui::BoxRequest& box) override {
    if (box.kind == ui::BoxKind::plain && box.text == "Ne") probes.push_back(probe_());
    return script_.show(box);
  }
  bool wait(const ui::BoxRequest& box, const std::function<bool()>& poll) override {
    return script_.wait(box, poll);
  }

 private:
  ui::BoxResponder& script_;
  std::function<std::string()> probe_;
};

TEST_F(PurgeLockTest, TheRecordStaysLockedWhileTheClientsFoldersGo) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi"}});
  tree.write("DATA/TUMBRELA/KL_001", "a file where the folder should be");
  tree.write("DATA/ZORP/KL_001/knjiga.txt", "client 1");
  LockProbingBoxes probing(boxes, [this] {
    ChildProcess other = lock_record(1);
    const std::string answer = other.read_line();
    other.send_line("done");
    other.wait();
    return answer;
  });
  ui::ScopedBoxResponder use(probing);
  boxes.queue_answer(true);
  purge_and_look();
  EXPECT_EQ(probing.probes, std::vector<std::string>{"refused"});
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi", true}, {2, "Drugi"}}));
  EXPECT_EQ(tree.read("DATA/ZORP/KL_001/knjiga.txt"), "client 1")
      << "a client that cannot go whole keeps all";
  EXPECT_EQ(rows_after, (std::vector<std::string>{"1|Prvi|1", "0|Drugi|2"}));
}

TEST_F(PurgeLockTest, AWaitingDeletionStaysOnItsRecord) {
  write_client_table({{1, "Prvi"}, {2, "Drugi", true}, {3, "Treći"}});
  ChildProcess holder = lock_record(2);
  ASSERT_EQ(holder.read_line(), "locked");
  ReleasingBoxes waiting(boxes, holder, 3);
  ui::ScopedBoxResponder use(waiting);
  boxes.queue_answer(true);
  operator_script = [this](ui::memory::Operator& window) {
    // The run lets this double click through at row 2; the toggle moves work area 1
    // to record 1 just before the run waits for record 2's lock.
    window.post([](const ui::memory::Operator& w) { w.double_click(main_window::client_grid, 1); });
    window.click(main_window::purge_button);
    rows_after = grid_rows();
  };
  run_tool();
  holder.wait();
  ASSERT_EQ(waiting.waits.size(), 1u);
  EXPECT_EQ(rows_after, (std::vector<std::string>{"1|Prvi|1", "0|Treći|3"}));
}

}  // namespace

namespace {

TEST_F(ToggleTest, ADoubleClickWithNoRowSelectedTakesNoLock) {
  write_client_table({{1, "Prvi"}});
  // Another program appending holds the lock of the record after the last one.
  ChildProcess appender = lock_record(2);
  ASSERT_EQ(appender.read_line(), "locked");
  operator_script = [this](ui::memory::Operator& window) {
    window.double_click(main_window::client_grid, 0);
    rows_after = grid_rows();
  };
  run_tool();
  EXPECT_TRUE(boxes.boxes().empty()) << "no wait for a record that no row stands for";
  EXPECT_EQ(rows_after, (std::vector<std::string>{"0|Prvi|1"}));
}

}  // namespace

namespace {

// While the toggle waits for a record's lock, the program that holds it changes the
// record. The mark is switched only when the record is still the row's client, live:
// a purge elsewhere may have deleted it, or another program given it another number.
struct ChangeWhileWaiting {
  const char* name;
  const char* field;  // as the holder changes it before letting go
  const char* value;
  ClientInTable after;
  bool toggled;
};

void PrintTo(const ChangeWhileWaiting& change, std::ostream* out) { *out << change.name; }

class ToggleAfterWaitTest : public ToggleTest, public ::testing::WithParamInterface<ChangeWhileWaiting> {};

TEST_P(ToggleAfterWaitTest, TheMarkChangesOnlyOnTheRowsLiveClient) {
  write_client_table({{1, "Prvi"}, {2, "Drugi"}, {3, "Treći"}});
  ChildProcess holder = change_after_holding(2, GetParam().field, GetParam().value);
  ASSERT_EQ(holder.read_line(), "locked");
  ReleasingBoxes waiting(boxes, holder, 3);
  ui::ScopedBoxResponder use(waiting);
  delvoka::ToggleOutcome outcome = delvoka::ToggleOutcome::none;
  operator_script = [&](ui::memory::Operator& window) {
    window.double_click(main_window::client_grid, 2);
    outcome = delvoka::last_toggle();
  };
  run_tool();
  ASSERT_EQ(waiting.waits.size(), 1u);
  EXPECT_EQ(read_client_table()[1], GetParam().after);
  EXPECT_EQ(outcome,
            GetParam().toggled ? delvoka::ToggleOutcome::toggled : delvoka::ToggleOutcome::client_gone);
  const auto shown = box_texts();
  const std::string refusal =
      "Dok sam čekao, zapis klijenta Drugi je obrisan ili je dobio drugi broj; oznaka nije promijenjena.";
  EXPECT_EQ(std::find(shown.begin(), shown.end(), refusal) != shown.end(), !GetParam().toggled);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ToggleAfterWaitTest,
    ::testing::Values(ChangeWhileWaiting{"Deleted", "delete", "", {2, "Drugi", false, true}, false},
                      ChangeWhileWaiting{"Renumbered", "1", "9", {9, "Drugi"}, false},
                      ChangeWhileWaiting{"MarkedByTheOtherProgram", "9", "T", {2, "Drugi"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
