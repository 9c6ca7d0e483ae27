// Start-up: the client list, the refusals before any window, and the table upgrade.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/client_table.h"
#include "runtime/error/errorsys.h"
#include "runtime/text/codepage.h"
#include "tests/app/tool_fixture.h"
#include "tests/support/child.h"

namespace {

using app_testing::ClientInTable;
using app_testing::FatalReport;
using app_testing::ToolTest;
using testing_support::ChildProcess;

}  // namespace

// Holds the client table open through the engine in a second process, shared or
// exclusive, until the parent says so.
CHILD_ROUTINE(hold_client_table) {
  // The child opens in work area 1; a second argument of "shared" opens the table shared, and any
  // other word, such as "exclusive", opens it exclusively.
  db::DBSELECTAREA(1);
  const bool opened = db::DBUSEAREA(false, {}, args.at(0), std::nullopt, args.at(1) == "shared");
  // The parent reads this line before it acts, so "ready" means the table is already held when the
  // tool starts.
  testing_support::tell_parent(opened ? "ready" : "refused");
  // Blocks until the parent writes or closes the child's input, so the table stays open until
  // then.
  testing_support::hear_parent();
  return 0;
}

namespace {

class StartupTest : public ToolTest {};

// Rows come in record order, not sorted by number: the mark, then the name with its outer spaces
// and tabs trimmed, then the number. A record whose fourth flag is set still gets its row.
TEST_F(StartupTest, RowsFollowTheTableInRecordOrder) {
  write_client_table({{7, "  Ivo Ivić d.o.o.  ", true},
                      {0, "Nula", false},
                      {-5, "\tMinus", false, true},
                      {9999, "Šestica", true, true}});
  std::vector<std::string> shown;
  // The script runs while the window is open, so it reads the grid as the operator would see it.
  operator_script = [&](ui::memory::Operator&) { shown = grid_rows(); };
  run_tool();
  EXPECT_EQ(shown,
            (std::vector<std::string>{"1|Ivo Ivić d.o.o.|7", "0|Nula|0", "0|Minus|-5", "1|Šestica|9999"}));
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(StartupTest, AnEmptyTableGivesAnEmptyGrid) {
  write_client_table({});
  // The placeholder shows that the script ran and replaced it with an empty list.
  std::vector<std::string> shown{"not filled"};
  operator_script = [&](ui::memory::Operator&) { shown = grid_rows(); };
  run_tool();
  EXPECT_TRUE(shown.empty());
}

// No table is written, so the box names the path the tool looked for, with its folder in lower
// case.
TEST_F(StartupTest, AMissingTableIsReported) {
  run_tool();
  EXPECT_EQ(box_texts(),
            (std::vector<std::string>{"Ne mogu pronaći datoteku " + tree.path() + "\\data\\klijenti.dbf"}));
}

TEST_F(StartupTest, ATableHeldExclusivelyElsewhereIsReportedAndLeftAlone) {
  write_client_table({{1, "Prvi"}});
  const std::string before = tree.read("DATA/klijenti.dbf");
  // The child engine holds the table exclusively; waiting for "ready" makes sure the hold is in
  // place before the tool starts.
  ChildProcess holder(
      testing_support::child_command("hold_client_table", {tree / "DATA/klijenti.dbf", "exclusive"}));
  ASSERT_EQ(holder.read_line(), "ready");
  bool window_shown = false;
  operator_script = [&](ui::memory::Operator&) { window_shown = true; };
  run_tool();
  // The refusal comes before the main window is ever shown.
  EXPECT_FALSE(window_shown);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"Ne mogu otvoriti bazu klijenti.dbf"}));
  holder.close_input();  // on Windows the holder keeps every reader out, this test's too
  holder.wait();
  // Read only after the holder has exited, because it keeps out every reader on Windows.
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), before);
}

TEST_F(StartupTest, ACurrentDirectoryOfAnotherTreeStopsBeforeAnythingChanges) {
  // The false flag writes the eight-field layout, which would otherwise be upgraded; the test
  // proves the tool stops before writing a backup or a log.
  write_client_table({{1, "Prvi", true}}, false);
  const std::string ours = tree.read("DATA/klijenti.dbf");
  // The copy in the other tree is byte for byte the same, so the tool has to tell the trees apart
  // by place, not by content.
  tree.write("elsewhere/DATA/klijenti.dbf", ours);
  ASSERT_TRUE(testing_support::change_directory(tree / "elsewhere"));
  run_tool();
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"Baza u tekućoj mapi nije baza pokraj programa: " +
                                                   tree.path() + "\\data\\klijenti.dbf"}));
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), ours);
  EXPECT_FALSE(tree.exists("DATA/klijenti.bck"));
  EXPECT_FALSE(tree.exists("elsewhere/Kopiraj.log"));
}

TEST_F(StartupTest, ATableLinkedIntoAnotherTreeDoesNotMakeItTheSameTree) {
  write_client_table({{1, "Prvi", true}}, false);
  const std::string ours = tree.read("DATA/klijenti.dbf");
  tree.make_dirs("elsewhere/DATA");
  tree.write("elsewhere/DATA/klijenti1.dbf", "a stale rebuild table");
  // Both names lead to one file, yet the tool still refuses with one box, and the other tree's
  // stale rebuild file is left as it was.
  ASSERT_TRUE(
      testing_support::make_hard_link(tree / "elsewhere/DATA/klijenti.dbf", tree / "DATA/klijenti.dbf"));
  ASSERT_TRUE(testing_support::change_directory(tree / "elsewhere"));
  run_tool();
  EXPECT_EQ(box_texts().size(), 1u);
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), ours);
  EXPECT_EQ(tree.read("elsewhere/DATA/klijenti1.dbf"), "a stale rebuild table");
}

TEST_F(StartupTest, ACorruptTableEndsInTheFatalErrorReport) {
  // A four-byte header followed by 60 zero bytes, which the engine cannot read as a table.
  tree.write("DATA/klijenti.dbf", std::string("\x04\x7B\x03\x05", 4) + std::string(60, '\0'));
  try {
    run_tool();
    ADD_FAILURE() << "no fatal error report";
  } catch (const FatalReport& report) {
    EXPECT_EQ(report.gencode, 32);
    EXPECT_EQ(report.subcode, 1012);
  }
}

// A client table of the nine fields in which one field has another type than the layout
// says: the grid's row cannot be built, and the tool ends in the fatal error report the
// system's own field expression would raise, whichever way the row is read.
struct OddField {
  // The layout field whose type is replaced; every other field keeps its current definition.
  const char* name;
  const char* type;
  int length;
  // The codes that the fatal error report must carry for this case.
  long long gencode;
  long long subcode;
};

// Lets gtest name a failing case by its field and type instead of printing raw bytes.
void PrintTo(const OddField& odd, std::ostream* out) { *out << odd.name << " of type " << odd.type; }

class OddFieldTest : public ToolTest, public testing::WithParamInterface<OddField> {};

TEST_P(OddFieldTest, EndsInTheFatalErrorReport) {
  const OddField odd = GetParam();
  // Each layout row is an array of name, type, length and decimals; only the row that matches the
  // name is swapped out.
  const rt::Value current = delvoka::current_layout();
  rt::Array layout;
  for (const rt::Value& row : current.array()) {
    const bool changed = row.array()[0].text() == odd.name;
    layout.push_back(changed ? rt::Value(rt::Array{rt::Value(odd.name), rt::Value(odd.type),
                                                   rt::Value(odd.length), rt::Value(0)})
                             : row);
  }
  tree.make_dirs("DATA");
  ASSERT_TRUE(db::DBCREATE(tree / "DATA/klijenti.dbf", rt::Value(layout)));
  db::DBSELECTAREA(9);
  // Opened exclusively under the alias WRITER, in a work area of its own, to append one blank
  // record, so the grid has a row to build.
  ASSERT_TRUE(db::DBUSEAREA(false, {}, tree / "DATA/klijenti.dbf", std::string("WRITER"), false));
  db::DBAPPEND();
  // Closed so that the tool can open the table itself.
  db::DBCLOSEAREA();
  try {
    run_tool();
    ADD_FAILURE() << "no fatal error report";
  } catch (const FatalReport& report) {
    EXPECT_EQ(report.gencode, odd.gencode);
    EXPECT_EQ(report.subcode, odd.subcode);
    // The window's init action is a block of MAIN: the call stack names it.
    EXPECT_EQ(report.routines, (std::vector<std::string>{"POPUNI", "(b)MAIN", "MAIN"}));
  }
}

// The naming lambda gives case names such as BROJAsC; NAZIV appears twice with different types, so
// the type is needed for a unique name.
INSTANTIATE_TEST_SUITE_P(
    OneFieldOfAnotherType, OddFieldTest,
    testing::Values(OddField{"BROJ", "C", 4, 1, 1066}, OddField{"NAZIV", "N", 10, 1, 1066},
                    OddField{"BRISATI", "C", 1, 1, 1066}, OddField{"NAZIV", "M", 10, 33, 1020}),
    [](const auto& info) { return std::string(info.param.name) + "As" + info.param.type; });

class UpgradeTest : public ToolTest {};

TEST_F(UpgradeTest, AnEightFieldTableIsBackedUpAndConverted) {
  write_client_table({{1, "Prvi"}, {2, "Drugi", false, true}, {3, "Čačić"}}, false);
  const std::string old_table = tree.read("DATA/klijenti.dbf");
  std::vector<std::string> shown;
  operator_script = [&](ui::memory::Operator&) { shown = grid_rows(); };
  run_tool();
  // The backup holds the old table's exact bytes.
  EXPECT_EQ(tree.read("DATA/klijenti.bck"), old_table);
  EXPECT_EQ(read_client_table(),
            (std::vector<ClientInTable>{{1, "Prvi"}, {2, "Drugi", false, true}, {3, "Čačić"}}));
  // Worked size: a 322-byte header, three 209-byte records and one end byte, 322 + 627 + 1 = 950.
  EXPECT_EQ(tree.read("DATA/klijenti.dbf").size(), 322u + 3 * 209 + 1);
  EXPECT_EQ(tree.read("Kopiraj.log"),
            stamped("Instalirana je nova verzija baze " + tree.path() + "\\data\\klijenti.dbf") + "\t\r\n");
  // The converted rows keep their numbers and names, and the record with the deletion flag still
  // shows.
  EXPECT_EQ(shown, (std::vector<std::string>{"0|Prvi|1", "0|Drugi|2", "0|Čačić|3"}));
}

// A table already in the nine-field layout makes no backup, no rebuild file and no log.
TEST_F(UpgradeTest, ANineFieldTableIsLeftUntouched) {
  write_client_table({{1, "Prvi", true}});
  const std::string table = tree.read("DATA/klijenti.dbf");
  run_tool();
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), table);
  EXPECT_FALSE(tree.exists("Kopiraj.log"));
  EXPECT_FALSE(tree.exists("DATA/klijenti.bck"));
  EXPECT_FALSE(tree.exists("DATA/klijenti1.dbf"));
}

TEST_F(UpgradeTest, ACopyBackRefusedWhileAnotherProgramHasTheTableOpenChangesNothing) {
  write_client_table({{1, "Prvi"}}, false);
  const std::string old_table = tree.read("DATA/klijenti.dbf");
  // A plain program, not the engine, holds the file, so the engine's own opens succeed but copying
  // the rebuilt table over the old one is refused.
  ChildProcess plain({PLAIN_PROBE, "hold", tree / "DATA/klijenti.dbf"});
  ASSERT_EQ(plain.read_line(), "ready");
  run_tool();
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), old_table);
  EXPECT_EQ(tree.read("Kopiraj.log"),
            stamped("Ne mogu iskopirati DATA\\KLIJENTI1.DBF u DATA\\KLIJENTI.DBF") + "\t\r\n");
  EXPECT_EQ(box_texts(),
            (std::vector<std::string>{
                "Ne mogu iskopirati DATA\\KLIJENTI1.DBF u DATA\\KLIJENTI.DBF\r\nProbaj iskopirati ručno."}));
}

// None of the three fields A1 to A3 matches the layout, so nothing can be carried over and the
// table is never replaced.
TEST_F(UpgradeTest, ATableWithoutAFieldInCommonIsNeverReplaced) {
  tree.make_dirs("DATA");
  auto row = [](const char* name) {
    return rt::Value(rt::Array{rt::Value(name), rt::Value("C"), rt::Value(10), rt::Value(0)});
  };
  ASSERT_TRUE(
      db::DBCREATE(tree / "DATA/klijenti.dbf", rt::Value(rt::Array{row("A1"), row("A2"), row("A3")})));
  const std::string old_table = tree.read("DATA/klijenti.dbf");
  run_tool();
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), old_table);
  EXPECT_EQ(tree.read("Kopiraj.log"),
            stamped("Nepoznat raspored polja u DATA\\KLIJENTI.DBF; baza nije mijenjana.") + "\t\r\n");
  EXPECT_EQ(box_texts().size(), 1u);
}

}  // namespace

// Ends the process at once when the pack's progress marker file has just been made,
// before a byte of it is written: no record has moved yet.
class DieAsTheMarkerIsMade final : public os::PlatformWrapper {
 public:
  DieAsTheMarkerIsMade() : os::PlatformWrapper(os::native_platform()) {}
  os::Result<os::File> open_file(const std::string& path, os::Access access, os::Share share,
                                 os::Disposition disposition) override {
    // The real open runs first, so the marker file exists but is still empty when the process
    // dies.
    auto opened = target().open_file(path, access, share, disposition);
    if (path.ends_with(".pak") && disposition == os::Disposition::create_always)
      testing_support::die_at_once();
    return opened;
  }
};

// Packs the client table exclusively and is killed: "marker" as the progress marker is
// made, or a number: when the pass has read that many records.
CHILD_ROUTINE(pack_and_be_killed) {
  rt::ERRORSYS();
  DieAsTheMarkerIsMade dying;
  const bool at_marker = args.at(1) == "marker";
  // The dying platform is installed only for the marker case; a numbered kill uses the native
  // platform.
  if (at_marker) os::install_platform(&dying);
  db::DBSELECTAREA(1);
  // Exclusive open; the exit status 3 on refusal differs from the died-at-once status that the
  // parent asserts.
  if (!db::DBUSEAREA(false, {}, args.at(0), std::nullopt, false)) return 3;
  long long read = 0;
  db::DBPACK([&] {
    // Counts the records the pass has read; with "4", the process dies once the fourth of the four
    // records has been read.
    if (!at_marker && ++read == std::stoll(args.at(1))) testing_support::die_at_once();
  });
  return 0;
}

namespace {

struct KilledPack {
  const char* name;
  const char* killed_at;
  bool finished;  // the next start finishes the pack and says so
};

void PrintTo(const KilledPack& killed, std::ostream* out) { *out << killed.name; }

class KilledPackStartTest : public ToolTest, public testing::WithParamInterface<KilledPack> {};

// The start after a pack was killed says it finished the pack only when it did.
TEST_P(KilledPackStartTest, TheLogSaysWhatTheStartDid) {
  // Record 2 carries the deletion flag, so only a finished pack removes it from the grid.
  write_client_table({{1, "Prvi"}, {2, "Drugi", true, true}, {3, "Treci"}, {4, "Cetvrti"}});
  ChildProcess packer(testing_support::child_command("pack_and_be_killed",
                                                     {tree / "DATA/klijenti.dbf", GetParam().killed_at}));
  // The child must have died at once, not returned, or the marker state below would be
  // meaningless.
  ASSERT_EQ(packer.wait(), testing_support::died_at_once_status);
  // The engine must still see the pack as interrupted before the tool starts.
  ASSERT_TRUE(db::pack_interrupted(tree / "DATA/klijenti.dbf"));
  std::vector<std::string> shown;
  operator_script = [&](ui::memory::Operator&) { shown = grid_rows(); };
  run_tool();
  // Whether the pack is finished or dropped, the marker file is gone after start-up.
  EXPECT_FALSE(tree.exists("DATA/klijenti.pak"));
  if (GetParam().finished) {
    EXPECT_EQ(shown, (std::vector<std::string>{"0|Prvi|1", "0|Treci|3", "0|Cetvrti|4"}));
    EXPECT_EQ(activity_lines(), std::vector<std::string>{stamped(
                                    rt::utf8_to_cp1250("Dovršeno prekinuto pakiranje baze klijenti.dbf."))});
  } else {
    // A marker killed before any record moved means the pack is not finished; record 2 keeps its
    // deletion flag and no activity log is written.
    EXPECT_EQ(shown, (std::vector<std::string>{"0|Prvi|1", "1|Drugi|2", "0|Treci|3", "0|Cetvrti|4"}));
    EXPECT_EQ(read_client_table()[1], (ClientInTable{2, "Drugi", true, true})) << "kept for the next pack";
    EXPECT_FALSE(tree.exists("Delvoka.log"));
  }
}

INSTANTIATE_TEST_SUITE_P(Moments, KilledPackStartTest,
                         testing::Values(KilledPack{"AsTheMarkerWasMade", "marker", false},
                                         KilledPack{"WhileRecordsMoved", "4", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
