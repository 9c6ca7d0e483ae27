// The window's restore command on a real data tree, in the in-memory window: the file
// dialog in the archive folder, the question, the restore the program has set (here one
// that appends the client's record, as the real one does last) and the list filled again;
// nothing at all after a cancelled dialog or a No, and nothing during a purge run.
#include "app/window_restore.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/main_window.h"
#include "app/texts.h"
#include "engine/db.h"
#include "runtime/text/codepage.h"
#include "tests/app/tool_fixture.h"

namespace {

namespace main_window = delvoka::main_window;

using app_testing::ClientInTable;

// A path with "/" for every separator, as the tree spells its own and the system spells
// what it resolves.
std::string slashed(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

constexpr const char* restored_text = "Klijent 7 Vraćeni je vraćen iz arhive.";

class WindowRestoreTest : public app_testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    make_module_folders();
    previous_ = delvoka::set_restore_archive([this](const std::string& archive) {
      restored.push_back(archive);
      append_client(7, "Vraćeni");
      return delvoka::RestoreOutcome{outcome_restored, rt::utf8_to_cp1250(outcome_text)};
    });
  }
  void TearDown() override {
    delvoka::set_restore_archive(std::move(previous_));
    ToolTest::TearDown();
  }

  // Runs the tool and chooses the window's command once the list is shown.
  std::vector<std::string> restore_in_window() {
    std::vector<std::string> rows;
    operator_script = [&rows](ui::memory::Operator& window) {
      EXPECT_TRUE(window.choose_command());
      rows = grid_rows();
    };
    run_tool();
    return rows;
  }

  std::vector<std::string> restored;  // the archives the restore was given
  bool outcome_restored = true;
  std::string outcome_text = restored_text;

 private:
  delvoka::RestoreArchive previous_;
};

TEST_F(WindowRestoreTest, TheWindowOffersTheCommandOnlyWhileARestoreIsSet) {
  write_client_table({{1, "Prvi"}});
  std::vector<std::string> offered;
  operator_script = [&offered](ui::memory::Operator& window) {
    offered.push_back(rt::cp1250_to_utf8(window.command()));
  };
  run_tool();
  const delvoka::RestoreArchive set = delvoka::set_restore_archive({});
  run_tool();
  delvoka::set_restore_archive(set);
  EXPECT_EQ(offered, (std::vector<std::string>{"Vrati klijenta iz arhive...", ""}));
}

TEST_F(WindowRestoreTest, AChosenArchiveAndYesRestoreTellAndFillTheListAgain) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi"}});
  tree.make_dirs("ARHIVA");
  const std::string archive = tree / "ARHIVA/KL_007_20261217-203015_Vraceni.zip";
  boxes.queue_file(archive);
  boxes.queue_answer(true);
  const std::vector<std::string> rows = restore_in_window();
  EXPECT_EQ(restored, std::vector<std::string>{archive});
  EXPECT_EQ(rows, (std::vector<std::string>{"1|Prvi|1", "0|Drugi|2", "0|Vraćeni|7"}));
  ASSERT_EQ(boxes.file_choices().size(), 1u);
  const ui::FileChoice& dialog = boxes.file_choices()[0];
  EXPECT_EQ(slashed(dialog.folder), slashed(tree / "ARHIVA"));
  EXPECT_EQ(rt::cp1250_to_utf8(dialog.title), "Vrati klijenta iz arhive");
  EXPECT_EQ(rt::cp1250_to_utf8(dialog.filter_name), "Arhive klijenata");
  EXPECT_EQ(dialog.pattern, "KL_*.zip");
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].kind, ui::BoxKind::yes_no);
  EXPECT_TRUE(boxes.boxes()[0].default_no) << "Enter answers No";
  EXPECT_EQ(box_texts(),
            (std::vector<std::string>{"Vratiti klijenta iz arhive KL_007_20261217-203015_Vraceni.zip?",
                                      restored_text}));
  EXPECT_EQ(boxes.boxes()[1].kind, ui::BoxKind::info);
}

TEST_F(WindowRestoreTest, ARefusedRestoreIsToldInAStopBoxAndTheListShowsTheTableAsItIs) {
  write_client_table({{1, "Prvi"}});
  outcome_restored = false;
  outcome_text = "Klijent 7 već postoji u bazi.";
  boxes.queue_file(tree / "KL_007.zip");
  boxes.queue_answer(true);
  const std::vector<std::string> rows = restore_in_window();
  EXPECT_EQ(restored.size(), 1u);
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[1].kind, ui::BoxKind::stop);
  EXPECT_EQ(box_texts()[1], "Klijent 7 već postoji u bazi.");
  EXPECT_EQ(rows.size(), 2u) << "the record the fake restore appended shows";
}

struct NoRestore {
  const char* what;
  std::optional<bool> answer;  // the question's answer; none: the dialog was cancelled
};

class RestoreNotDone : public WindowRestoreTest, public ::testing::WithParamInterface<NoRestore> {};

TEST_P(RestoreNotDone, NothingIsRestoredAndTheListStays) {
  write_client_table({{1, "Prvi", true}});
  boxes.queue_file(GetParam().answer ? std::optional<std::string>(tree / "KL_001.zip") : std::nullopt);
  if (GetParam().answer) boxes.queue_answer(*GetParam().answer);
  EXPECT_EQ(restore_in_window(), std::vector<std::string>{"1|Prvi|1"});
  EXPECT_TRUE(restored.empty());
  EXPECT_EQ(boxes.boxes().size(), GetParam().answer ? 1u : 0u) << "the question alone";
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi", true}}));
}

INSTANTIATE_TEST_SUITE_P(WindowRestore, RestoreNotDone,
                         ::testing::Values(NoRestore{"cancelled", std::nullopt}, NoRestore{"no", false}),
                         [](const auto& info) { return std::string(info.param.what); });

// The dialog starts in the archive folder as the file system spells it, or in the
// program's folder while there is none.
struct DialogFolder {
  const char* what;
  const char* made;      // the folder made beside DATA, "" for none
  const char* expected;  // relative to the tree, "" for the tree itself
};

class RestoreDialogFolder : public WindowRestoreTest, public ::testing::WithParamInterface<DialogFolder> {};

TEST_P(RestoreDialogFolder, TheDialogStartsThere) {
  write_client_table({{1, "Prvi"}});
  if (*GetParam().made != '\0') tree.make_dirs(GetParam().made);
  boxes.queue_file(std::nullopt);
  restore_in_window();
  ASSERT_EQ(boxes.file_choices().size(), 1u);
  const std::string expected = *GetParam().expected == '\0' ? tree.path() : tree / GetParam().expected;
  EXPECT_EQ(slashed(boxes.file_choices()[0].folder), slashed(expected));
}

INSTANTIATE_TEST_SUITE_P(WindowRestore, RestoreDialogFolder,
                         ::testing::Values(DialogFolder{"ArchiveFolder", "ARHIVA", "ARHIVA"},
                                           DialogFolder{"SpelledOtherwise", "Arhiva", "Arhiva"},
                                           DialogFolder{"NoArchiveFolder", "", ""}),
                         [](const auto& info) { return std::string(info.param.what); });

// The run holds the rows by their numbers and fills the list itself at its end: a
// restore chosen between two clients (the window handles events there) is refused.
TEST_F(WindowRestoreTest, TheCommandIsRefusedWhileAPurgeRuns) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi"}});
  boxes.queue_answer(true);
  operator_script = [](ui::memory::Operator& window) {
    window.post([](const ui::memory::Operator& hands) { EXPECT_TRUE(hands.choose_command()); });
    window.click(main_window::purge_button);
  };
  run_tool();
  EXPECT_TRUE(restored.empty());
  EXPECT_TRUE(boxes.file_choices().empty());
  const std::vector<std::string> texts = box_texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Brisanje je u tijeku. Pričekajte kraj."), texts.end());
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{2, "Drugi"}}));
}

}  // namespace
