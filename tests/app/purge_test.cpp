// The purge run from the button to the rebuilt list.
#include "app/purge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "app/main_window.h"
#include "runtime/text/codepage.h"
#include "tests/app/purge_fixture.h"
#include "tests/engine/fault_platform.h"
#include "tests/support/child.h"

namespace {

namespace main_window = delvoka::main_window;

using app_testing::ClientInTable;
using app_testing::PurgeTest;
using testing_support::ChildProcess;

// The client with the read-only file loses nothing, not even its folders in the
// modules before the one that holds the file.
TEST_F(PurgeTest, PurgesTheMarkedClientsButTheOneWithAReadOnlyFile) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi", true}, {3, "Treći", true}, {4, "Četvrti"}});
  tree.write("DATA/TUMBRELA/KL_001/knjiga.txt", "1");
  // Read back at the end, this file must still hold "2": client 2 loses nothing in this module
  // either, although the read-only file that stops it sits in FIZO.
  tree.write("DATA/TUMBRELA/KL_002/knjiga.txt", "2");
  tree.write("DATA/FIZO/KL_002/a/zakljucano.txt", "2");
  // A name starting with a dot, two folders down: client 3 is still purged, so such a file does
  // not hold a client back.
  tree.write("DATA/ZORP/KL_003/2015/.skriveno", "3");
  tree.write("DATA/ZORP/KL_004/ostaje.txt", "4");
  // KL_000 folders are cleared at the start of a run whatever is marked; the first run line of the
  // expected log says so.
  tree.write("DATA/BELTIX/KL_000/predlozak.txt", "0");
  // This alone keeps client 2: without it all three marked clients would go and the counts would
  // read 3 and 3.
  testing_support::make_read_only(tree / "DATA/FIZO/KL_002/a/zakljucano.txt");
  // Says yes to the confirmation the run asks before it touches anything;
  // ADeclinedConfirmationChangesNothing queues false instead.
  boxes.queue_answer(true);

  purge();

  // header() holds the lines each run writes first; the lines the run itself writes follow, each
  // stamped.
  std::vector<std::string> expected = header();
  for (const char* line :
       {"Brišem mape KL_000 svih modula.", "Počinjem brisati klijenta:1 Prvi", "Klijent:1 Prvi je pobrisan"})
    expected.push_back(stamped(line));
  // The refusal names the blocking file by its full path, the FIZO client folder plus the
  // Windows-style subpath, and the reason after a dash.
  expected.push_back(stamped("Klijent:2 Drugi ostaje netaknut: " + folder("FIZO", "KL_002") +
                             "\\a\\zakljucano.txt - samo za čitanje"));
  expected.push_back(stamped("GRESKA! Klijent:2 Drugi NIJE pobrisan"));
  expected.push_back(stamped("Počinjem brisati klijenta:3 Treći"));
  expected.push_back(stamped("Klijent:3 Treći je pobrisan"));
  // Client 2 counts as marked but not removed: 3 marked, 2 removed.
  expected.push_back(stamped("Ukupno označeno:3 brisano:2"));
  expected.push_back(stamped("End"));
  std::vector<std::string> log = activity_lines();
  // The log is kept in Windows-1250, so each line goes to UTF-8 before being compared with the
  // UTF-8 literals above.
  for (auto& line : log) line = rt::cp1250_to_utf8(line);
  EXPECT_EQ(log, expected);
  // The raw file starts with a 20-character stamp ("dd.mm.yy hh:mm:ss : ") and 11 dashes, 31
  // characters in all.
  EXPECT_EQ(tree.read("Delvoka.log").substr(0, 31), "05.03.15 14:07:09 : " + std::string(11, '-'));

  // Clients 1 and 3 are gone from the table, not merely flagged deleted; client 2 keeps its mark
  // because nothing of it went.
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{2, "Drugi", true}, {4, "Četvrti"}}));
  // 322 header bytes, two 209-byte records and one byte after them: after the pack the file holds
  // exactly the two records left.
  EXPECT_EQ(tree.read("DATA/klijenti.dbf").size(), 322u + 2 * 209 + 1);
  // List rows read mark|name|number, so the kept client 2 still shows as marked.
  EXPECT_EQ(rows_after, (std::vector<std::string>{"1|Drugi|2", "0|Četvrti|4"}));
  EXPECT_FALSE(tree.exists("DATA/TUMBRELA/KL_001"));
  EXPECT_FALSE(tree.exists("DATA/ZORP/KL_003"));
  EXPECT_FALSE(tree.exists("DATA/BELTIX/KL_000"));
  EXPECT_TRUE(tree.exists("DATA/FIZO/KL_002/a/zakljucano.txt"));
  EXPECT_EQ(tree.read("DATA/TUMBRELA/KL_002/knjiga.txt"), "2");
  EXPECT_TRUE(tree.exists("DATA/ZORP/KL_004/ostaje.txt"));
  EXPECT_EQ(box_texts().back(), "Završeno.");
}

TEST_F(PurgeTest, AFailureInTheFirstModuleSaysNeAtOnce) {
  write_client_table({{5, "Peti", true}});
  // A plain file where the first module's client folder belongs: the check fails there, before any
  // other module is looked at.
  tree.write("DATA/TUMBRELA/KL_005", "a file where the folder should be");
  boxes.queue_answer(true);
  purge();
  // The first box is the confirmation; the second must already be the refusal.
  ASSERT_GE(box_texts().size(), 3u);
  EXPECT_EQ(box_texts()[1], "Ne");
  // The record stays as it was, marked and not deleted.
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{5, "Peti", true}}));
  EXPECT_NE(tree.read("Delvoka.log")
                .find("Klijent:5 Peti ostaje netaknut: " + folder("TUMBRELA", "KL_005") + " - nije mapa"),
            std::string::npos);
}

TEST_F(PurgeTest, ADeclinedConfirmationChangesNothing) {
  write_client_table({{1, "Prvi", true}});
  tree.write("DATA/TUMBRELA/KL_001/knjiga.txt", "1");
  tree.write("DATA/TUMBRELA/KL_000/predlozak.txt", "0");
  // Kept to compare the table byte for byte after the run.
  const std::string table = tree.read("DATA/klijenti.dbf");
  boxes.queue_answer(false);
  purge();
  // Only one line follows the header: even the KL_000 folders are left, since the run stops before
  // clearing them.
  std::vector<std::string> expected = header();
  expected.push_back(stamped("Odustao od brisanja."));
  EXPECT_EQ(activity_lines(), expected);
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), table);
  EXPECT_TRUE(tree.exists("DATA/TUMBRELA/KL_001/knjiga.txt"));
  EXPECT_TRUE(tree.exists("DATA/TUMBRELA/KL_000/predlozak.txt"));
  EXPECT_EQ(rows_after, (std::vector<std::string>{"1|Prvi|1"}));
}

// Where the tool cannot see every program that may hold a client's files open, no run
// starts: no question, nothing removed, the reason in the log and on screen.
struct BlindSpot {
  const char* name;
  const char* blind_folder;  // in the data tree
  // What the seam reports for blind_folder; every other folder reports complete sight.
  os::OpenFileSight sight;
  // Compared as a prefix, since the logged reason goes on with detail.
  const char* reason;  // the start of the text, in UTF-8
};

class BlindPurgeTest : public PurgeTest, public ::testing::WithParamInterface<BlindSpot> {};

TEST_P(BlindPurgeTest, NoRunStartsWhereTheToolCannotSeeWhoHasFilesOpen) {
  write_client_table({{1, "Prvi", true}});
  tree.write("DATA/TUMBRELA/KL_001/knjiga.txt", "1");
  tree.write("DATA/TUMBRELA/KL_000/predlozak.txt", "0");
  const std::string table = tree.read("DATA/klijenti.dbf");
  // The seam receives Windows-style paths, hence the backslash joining the tree to the blind
  // folder.
  const std::string blind = tree.path() + "\\" + GetParam().blind_folder;
  seams.sight = [&](const std::string& folder) {
    return folder == blind ? GetParam().sight : os::OpenFileSight::complete;
  };
  // No answer is queued: the run must stop before it asks anything.
  purge();
  const auto lines = activity_lines();
  ASSERT_EQ(lines.size(), header().size() + 1) << "the header and the reason";
  // rfind(x, 0) == 0 is a prefix test: the line must begin with the stamp and the expected start
  // of the reason.
  EXPECT_EQ(rt::cp1250_to_utf8(lines.back()).rfind(stamped(GetParam().reason), 0), 0u) << lines.back();
  // stamped("").size() is the stamp's length; stripping it leaves the reason, and the single box
  // means no confirmation was shown.
  EXPECT_EQ(box_texts(),
            std::vector<std::string>{rt::cp1250_to_utf8(lines.back().substr(stamped("").size()))});
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), table);
  EXPECT_TRUE(tree.exists("DATA/TUMBRELA/KL_001/knjiga.txt"));
  EXPECT_TRUE(tree.exists("DATA/TUMBRELA/KL_000/predlozak.txt"));
  EXPECT_EQ(rows_after, (std::vector<std::string>{"1|Prvi|1"}));
}

INSTANTIATE_TEST_SUITE_P(
    Sights, BlindPurgeTest,
    ::testing::Values(BlindSpot{"DataOnANetworkFileSystem", "DATA", os::OpenFileSight::network_file_system,
                                "Podaci su na mrežnom disku"},
                      BlindSpot{"OneModuleMountedFromAServer", "DATA\\ZORP",
                                os::OpenFileSight::network_file_system, "Podaci su na mrežnom disku"},
                      BlindSpot{"OtherUsersProgramsHidden", "DATA", os::OpenFileSight::other_users_hidden,
                                "Ne vidim koje datoteke drugi programi"},
                      BlindSpot{"AProcessNamespaceOfItsOwn", "DATA", os::OpenFileSight::own_process_namespace,
                                "Program radi u zasebnom prostoru procesa"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PurgeTest, NothingMarkedStillClearsTheTemplateFoldersAndDoesNotPack) {
  // Record 2 is deleted but unmarked, so nothing counts as marked; the byte-for-byte table check
  // shows no pack ran, so it stays in the file.
  write_client_table({{1, "Prvi"}, {2, "Drugi", false, true}});
  tree.write("DATA/QUOLA/KL_000/predlozak.txt", "0");
  const std::string table = tree.read("DATA/klijenti.dbf");
  boxes.queue_answer(true);
  purge();
  std::vector<std::string> expected = header();
  // "Ništa nije označeno." comes after End, once the run has finished.
  for (const char* line :
       {"Brišem mape KL_000 svih modula.", "Ukupno označeno:0 brisano:0", "End", "Ništa nije označeno."})
    expected.push_back(stamped(rt::utf8_to_cp1250(line)));
  EXPECT_EQ(activity_lines(), expected);
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), table);
  EXPECT_FALSE(tree.exists("DATA/QUOLA/KL_000"));
  EXPECT_EQ(box_texts().back(), "Ništa nije označeno");
}

TEST_F(PurgeTest, APackRefusedWhileAnotherProgramHasTheTableOpenKeepsTheDeletedRecords) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi"}});
  boxes.queue_answer(true);
  // The child holds the table open until its input is closed; its "ready" line means the hold is
  // in place before the purge starts.
  ChildProcess plain({PLAIN_PROBE, "hold", tree / "DATA/klijenti.dbf"});
  ASSERT_EQ(plain.read_line(), "ready");
  purge();
  // The purged client's record stays marked and flagged deleted, because the pack could not open
  // the table.
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi", true, true}, {2, "Drugi"}}));
  EXPECT_EQ(rows_after, (std::vector<std::string>{"1|Prvi|1", "0|Drugi|2"}));
  const auto texts = box_texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Ne mogu otvoriti bazu klijenti.dbf za pakiranje."),
            texts.end());

  // A later run with the table free purges the client again (its folders are gone) and packs.
  plain.close_input();
  plain.wait();
  boxes.queue_answer(true);
  rows_after.clear();
  purge();
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{2, "Drugi"}}));
}

TEST_F(PurgeTest, AClientNumberWithoutAFolderOfItsOwnIsNotPurged) {
  // 1234 lies outside 0-999, so no folder is named for it; KL_123 belongs to unmarked client 123
  // and must survive untouched.
  write_client_table({{1234, "Veliki", true}, {123, "Mali"}});
  tree.write("DATA/TUMBRELA/KL_123/knjiga.txt", "client 123");
  boxes.queue_answer(true);
  purge();
  EXPECT_EQ(tree.read("DATA/TUMBRELA/KL_123/knjiga.txt"), "client 123");
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1234, "Veliki", true}, {123, "Mali"}}));
  const auto log = activity_lines();
  ASSERT_GE(log.size(), 9u);
  // Index 5 is the first line after the header and the KL_000 line.
  EXPECT_EQ(log[5], stamped("Broj klijenta izvan raspona 0-999: 1234"));
  EXPECT_EQ(log[6], stamped("GRESKA! Klijent:1234 Veliki NIJE pobrisan"));
}

struct ChangedRecordCase {
  const char* name;
  // The field's position in the record, as text.
  const char* field;
  // The new field contents written into record 2.
  const char* value;
  ClientInTable afterwards;
  const char* log_line;
};

class ChangedRecordTest : public PurgeTest, public ::testing::WithParamInterface<ChangedRecordCase> {};

// The record behind row 2 changes after the list was built: nothing of that client
// goes, neither its folders nor its record.
TEST_P(ChangedRecordTest, NothingOfTheClientGoesWhenItsRecordChangedSinceTheList) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi", true}});
  tree.write("DATA/KORFALIN/KL_002/spis.txt", "2");
  boxes.queue_answer(true);
  // The script runs inside the tool once the list is built: it changes record 2 first, then
  // clicks, so the list is stale when the run reaches row 2.
  operator_script = [this](ui::memory::Operator& window) {
    change_client(2, GetParam().field, GetParam().value);
    window.click(main_window::purge_button);
  };
  run_tool();
  // Client 1 is purged; only the changed record 2 remains, in its changed form.
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{GetParam().afterwards}));
  EXPECT_TRUE(tree.exists("DATA/KORFALIN/KL_002/spis.txt"));
  const auto log = activity_lines();
  ASSERT_GE(log.size(), 9u);
  EXPECT_EQ(log[7], stamped(rt::utf8_to_cp1250(GetParam().log_line)));
  EXPECT_EQ(log[8], stamped("GRESKA! Klijent:2 Drugi NIJE pobrisan"));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedRecordTest,
    ::testing::Values(
        ChangedRecordCase{"Renumbered", "1", "99", {99, "Drugi", true}, "Zapis 2 više nije klijent 2"},
        ChangedRecordCase{"Unmarked", "9", "F", {2, "Drugi"}, "Zapis 2 više nije označen za brisanje"}),
    [](const ::testing::TestParamInfo<ChangedRecordCase>& info) { return info.param.name; });

TEST_F(PurgeTest, ANumberWithDecimalsNamesNoFolder) {
  write_client_table({{9, "Devet", true}, {10, "Deset"}});
  std::string table = tree.read("DATA/klijenti.dbf");
  // Offset 322 + 1 is record 1's first byte after its delete flag, where BROJ starts.
  table.replace(322 + 1, 4, "9.99");  // another program wrote a fraction into BROJ (N 4 0)
  tree.write("DATA/klijenti.dbf", table);
  tree.write("DATA/GANTERO/KL_010/spis.txt", "client 10");
  tree.write("DATA/GANTERO/KL_009/spis.txt", "client 9");
  boxes.queue_answer(true);
  purge();
  EXPECT_EQ(tree.read("DATA/GANTERO/KL_010/spis.txt"), "client 10");
  EXPECT_EQ(tree.read("DATA/GANTERO/KL_009/spis.txt"), "client 9");
  EXPECT_EQ(read_client_table().size(), 2u);
  // The list shows 9.99 rounded to 10, yet neither KL_009 nor KL_010 goes: the fraction names no
  // folder.
  EXPECT_EQ(rows_after[0], "1|Devet|10") << "the row shows the number rounded";
}

TEST_F(PurgeTest, TheFatalErrorReportListsTheRunsCounts) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi"}, {3, "Treći", true}});
  boxes.queue_answer(true);
  std::vector<std::vector<ui::ReportVariable>> seen;
  operator_script = [&](ui::memory::Operator& window) {
    // Taken before the click: only the client table variable exists.
    seen.push_back(delvoka::report_variables());
    // The posted check fires while the run is at the first marked row.
    window.post([&](const ui::memory::Operator&) { seen.push_back(delvoka::report_variables()); });
    window.click(main_window::purge_button);
  };
  run_tool();
  ASSERT_EQ(seen.size(), 2u);
  ASSERT_EQ(seen[0].size(), 1u) << "before the run: the client table only";
  EXPECT_EQ(seen[0][0].name, "KLIJENTI");
  EXPECT_EQ(seen[0][0].value, rt::Value(tree.path() + "\\data\\klijenti.dbf"));
  ASSERT_EQ(seen[1].size(), 4u) << "at the first marked row";
  for (std::size_t i = 1; i < 4; ++i) EXPECT_FALSE(seen[1][i].visible_everywhere);
  // OZNACENO is still 0 while the first marked row is in hand; the count rises only after it.
  EXPECT_EQ(seen[1][1].value, rt::Value(0)) << "OZNACENO";
  // RED 1: row 1 is the first marked row.
  EXPECT_EQ(seen[1][3].value, rt::Value(1)) << "RED";
  // The run's variables are gone once it returns, leaving the table's one.
  EXPECT_EQ(delvoka::report_variables().size(), 1u) << "after the run";
}

TEST_F(PurgeTest, ClosingTheWindowDuringARunIsRefusedAndTheRunGoesOn) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi", true}});
  boxes.queue_answer(true);
  bool closed = true;
  operator_script = [&](ui::memory::Operator& window) {
    // The close is attempted in the middle of the run; close() returns false for a refused close.
    window.post([&](const ui::memory::Operator& w) { closed = w.close(); });
    window.click(main_window::purge_button);
    rows_after = grid_rows();
  };
  run_tool();
  EXPECT_FALSE(closed);
  // Both marked clients went, so the run carried on after the refused close.
  EXPECT_TRUE(read_client_table().empty());
  const auto texts = box_texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Brisanje je u tijeku. Pričekajte kraj."), texts.end());
}

// While the run works the purge button names the client in hand and takes no click;
// once it has ended, the button has its own caption back and takes clicks again.
TEST_F(PurgeTest, ThePurgeButtonShowsTheClientInHandDuringTheRun) {
  write_client_table({{1, "Prvi"}, {2, "Šime", true}});
  boxes.queue_answer(true);
  std::string caption_during_run, caption_after;
  bool enabled_during_run = true, enabled_after = false;
  operator_script = [&](ui::memory::Operator& window) {
    // Posted work runs during the run, while the button holds the client in hand.
    window.post([&](const ui::memory::Operator&) {
      caption_during_run = main_window::purge_button_caption();
      enabled_during_run = main_window::purge_button_enabled();
    });
    window.click(main_window::purge_button);
    caption_after = main_window::purge_button_caption();
    enabled_after = main_window::purge_button_enabled();
  };
  run_tool();
  EXPECT_EQ(rt::cp1250_to_utf8(caption_during_run), "Šime");
  EXPECT_FALSE(enabled_during_run);
  EXPECT_EQ(rt::cp1250_to_utf8(caption_after), "Briši označene");
  EXPECT_TRUE(enabled_after);
}

TEST_F(PurgeTest, ARefusedReopenAfterThePackCanBeRetried) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi"}});
  boxes.queue_answer(true);
  // Second answer: retry after the refused reopen.
  boxes.queue_answer(true);  // try again
  int exclusive_opens = 0;
  bool refused_once = false;
  // The seam sees each open of the client table by its share mode; the first shared open after the
  // first exclusive one is the reopen after the pack, and it is refused once.
  seams.client_table_open = [&](os::Share share) {
    if (share == os::Share::exclusive) ++exclusive_opens;
    if (share == os::Share::shared && exclusive_opens == 1 && !refused_once) {
      refused_once = true;
      return os::code::sharing_violation;
    }
    return os::code::ok;
  };
  purge();
  EXPECT_TRUE(refused_once);
  EXPECT_EQ(rows_after, (std::vector<std::string>{"0|Drugi|2"}));
  // Both answers were used: the confirmation and the retry.
  EXPECT_EQ(boxes.pending_answers(), 0u);
}

TEST_F(PurgeTest, ARefusedReopenLetsTheOperatorEndTheTool) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi"}});
  boxes.queue_answer(true);
  boxes.queue_answer(false);  // do not try again: end
  int exclusive_opens = 0;
  seams.client_table_open = [&](os::Share share) {
    if (share == os::Share::exclusive) ++exclusive_opens;
    // Every shared open after the first exclusive one is refused, so only ending the tool gets
    // out.
    return (share == os::Share::shared && exclusive_opens == 1) ? os::code::sharing_violation : os::code::ok;
  };
  EXPECT_THROW(purge(), testing_support::ProcessEnded);
  // Cleared so read_client_table opens the table unhindered.
  seams.client_table_open = nullptr;
  // The pack finished before the refused reopen: record 1 is gone.
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{2, "Drugi"}}));
}

TEST_F(PurgeTest, AFatalErrorInThePackNamesTheButtonsActionInTheCallStack) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi"}});
  boxes.queue_answer(true);
  // The pack's first write fails: the disk is full.
  engine_test::FaultPlatform faults(seams);
  const os::ScopedPlatform use_faults(faults);
  seams.client_table_open = [&](os::Share share) {
    // Arms the failure when the pack opens the table exclusively, so its first write after that
    // fails.
    if (share == os::Share::exclusive) faults.fail_nth_write(1);
    return os::code::ok;
  };
  try {
    purge();
    ADD_FAILURE() << "no fatal error report";
  } catch (const app_testing::FatalReport& report) {
    // Innermost routine first: the pack, the purge, the button's action, then the main routine.
    EXPECT_EQ(report.routines, (std::vector<std::string>{"PAKIRAJ", "BRISI", "(b)MAIN", "MAIN"}));
  }
}

// The workstation and user names reach the Windows-1250 activity log as the system's
// names reach the tool: in the runtime's code page, "?" for a letter it lacks.
struct NamesInTheLog {
  const char* language;
  const char* station;
  const char* user;
};

void PrintTo(const NamesInTheLog& names, std::ostream* out) { *out << names.language; }

class EnvironmentNamesTest : public PurgeTest, public testing::WithParamInterface<NamesInTheLog> {
 protected:
  void TearDown() override {
    testing_support::clear_environment("LC_ALL");
    rt::set_runtime_codepage(page_before_);
    PurgeTest::TearDown();
  }

 private:
  // Read when the fixture is built, before the test changes the code page; TearDown restores it.
  rt::CodePage page_before_ = rt::runtime_codepage();
};

TEST_P(EnvironmentNamesTest, ReachTheLogInTheRuntimeCodePage) {
  testing_support::set_environment("COMPUTERNAME", "RAČUNALO-Đ");
  testing_support::set_environment("USERNAME", "Žana é");
  testing_support::set_environment("LC_ALL", GetParam().language);
  // Picks the runtime code page from LC_ALL, so the names reach the log in that page.
  rt::choose_runtime_codepage();
  write_client_table({{1, "Prvi"}});
  // Declined: the header lines holding both names are all the test needs.
  boxes.queue_answer(false);
  purge();
  const std::vector<std::string> log = activity_lines();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[2], stamped(std::string("Stanica:") + GetParam().station));
  EXPECT_EQ(log[3], stamped(std::string("Korisnik:") + GetParam().user));
}

// In the de_DE case the station name gets "?" for letters its page lacks, while the user name
// comes out the same bytes in both cases; the test name uses the first two letters of the
// language.
INSTANTIATE_TEST_SUITE_P(Languages, EnvironmentNamesTest,
                         testing::Values(NamesInTheLog{"sl_SI", "RA\xC8UNALO-\xD0",
                                                       "\x8E"
                                                       "ana \xE9"},
                                         NamesInTheLog{"de_DE", "RA?UNALO-?",
                                                       "\x8E"
                                                       "ana \xE9"}),
                         [](const auto& info) { return std::string(info.param.language).substr(0, 2); });

}  // namespace
