// Work areas, opening, positioning and record access: what the database functions do
// on real files, and what they raise.
#include <gtest/gtest.h>

#include "engine/db.h"
#include "engine/work_area_table.h"
#include "runtime/os/os.h"
#include "runtime/values/settings.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/fault_platform.h"
#include "tests/support/host.h"

namespace engine_test {
namespace {

using namespace db;

// Its helpers are clients(), which writes a table of numbered rows; table(), the engine table of
// the current area, which needs an open area; and broj(), field 1 read as an integer.
class WorkAreaTest : public EngineTest {
 protected:
  // data/klijenti.dbf with the client layout; rows marked '*' in `flags` are deleted.
  std::string clients(int rows, const std::string& flags = "") {
    DbfBytes table(client_fields());
    for (int i = 1; i <= rows; ++i) {
      // A flags string shorter than `rows` leaves the rest undeleted; with 5 rows, "* * *" deletes
      // rows 1, 3 and 5.
      const char flag =
          static_cast<std::size_t>(i - 1) < flags.size() ? flags[static_cast<std::size_t>(i - 1)] : ' ';
      table.row(flag, client_texts(i, "Klijent " + std::to_string(i)));
    }
    return write_table("data/klijenti.dbf", table);
  }
  dbf1::Table& table() { return *engine::WorkAreas::of_thread().current_area()->table; }
  long long broj() { return FIELDGET(1).number().as_int(); }
};

TEST_F(WorkAreaTest, OpensSharedInAreaOneUnderTheFileNamesAlias) {
  clients(3);
  DBSELECTAREA("1");
  // The name mixes separators and has no extension: the open adds ".dbf", keeps the path as given,
  // and takes the upper-cased file name as the alias.
  ASSERT_TRUE(DBUSEAREA(false, "", tree.path() + "/data\\klijenti", std::nullopt, true, false));
  EXPECT_FALSE(NETERR());
  EXPECT_EQ(current_area(), 1);
  ASSERT_EQ(open_areas().size(), 1u);
  EXPECT_EQ(open_areas()[0].alias, "KLIJENTI");
  EXPECT_EQ(RECNO(), 1);
  EXPECT_FALSE(EOF_());
  EXPECT_TRUE(table().shared());
  EXPECT_EQ(table().file_name(), tree.path() + "/data\\klijenti.dbf");
}

TEST_F(WorkAreaTest, WithoutASharedArgumentTheOpenIsExclusive) {
  const std::string path = clients(1);
  ASSERT_TRUE(DBUSEAREA(false, "", path));
  EXPECT_FALSE(table().shared());
  // Clearing the exclusive setting now does not change the open that is already exclusive.
  rt::SET(rt::set_id::exclusive, false);
  DBSELECTAREA(2);
  // The exclusive open keeps every other open out, also in this process.
  EXPECT_FALSE(DBUSEAREA(false, "", path, "SECOND"));
  ASSERT_EQ(recorder.codes(), std::vector<std::string>{"21/1001 DBFNTX"});
  EXPECT_EQ(recorder.errors[0].oscode, 32);
  EXPECT_EQ(FCOUNT(), 0);
}

TEST_F(WorkAreaTest, AutoshareTwoMakesEveryOpenExclusive) {
  const std::string path = clients(1);
  rt::SET(rt::set_id::autoshare, 2);
  // An autoshare of 2 overrides an explicit shared request.
  use(path, true);
  EXPECT_FALSE(table().shared());
}

TEST_F(WorkAreaTest, ASharingViolationSetsNetErrUnderTheSystemHandler) {
  const std::string path = clients(1);
  ASSERT_TRUE(DBUSEAREA(false, "", path, std::nullopt, false));
  DBSELECTAREA(2);
  SystemHandler system;
  // The refusal leaves area 2 selected and empty, and under the system handler it sets NETERR
  // rather than raising.
  EXPECT_FALSE(DBUSEAREA(false, "", path, "SECOND", true));
  EXPECT_TRUE(NETERR());
  EXPECT_EQ(current_area(), 2);
  EXPECT_EQ(FCOUNT(), 0);
}

TEST_F(WorkAreaTest, AMissingFileIsAnOpenErrorThatIsNotAbsorbed) {
  tree.make_dirs("data");
  // Even under the system handler a missing file is not absorbed: the fatal report is thrown, and
  // NETERR stays clear.
  SystemHandler system;
  try {
    DBUSEAREA(false, "", tree / "data/nothere", std::nullopt, true);
    FAIL() << "the fatal report did not run";
  } catch (const FatalReported& fatal) {
    EXPECT_EQ(code_of(fatal.error), "21/1001 DBFNTX");
    EXPECT_EQ(fatal.error.oscode, 2);
    EXPECT_EQ(fatal.error.filename, tree / "data/nothere.dbf");
  }
  EXPECT_FALSE(NETERR());
  EXPECT_EQ(FCOUNT(), 0);
}

TEST_F(WorkAreaTest, AnOpenIsRepeatedWhileTheHandlerAsksForIt) {
  tree.make_dirs("data");
  // The recorder asks for a retry twice and then gives up, so the same error is raised three times
  // before the open returns false.
  recorder.retries = 2;
  EXPECT_FALSE(DBUSEAREA(false, "", tree / "data/later", std::nullopt, true));
  ASSERT_EQ(recorder.codes(), std::vector<std::string>(3, "21/1001 DBFNTX"));
  EXPECT_EQ(recorder.errors[0].flags, rt::can::retry | rt::can::fall_back);
  EXPECT_EQ(current_area(), 1);
}

TEST_F(WorkAreaTest, AReadOnlyFileIsRefusedLikeATableHeldElsewhere) {
  const std::string path = clients(1);
  testing_support::make_read_only(path);
  SystemHandler system;
  EXPECT_FALSE(DBUSEAREA(false, "", path, std::nullopt, true));
  EXPECT_TRUE(NETERR());
  // Opened read-only it can be read.
  EXPECT_TRUE(DBUSEAREA(false, "", path, std::nullopt, true, true));
  EXPECT_FALSE(NETERR());
  EXPECT_EQ(broj(), 1);
}

TEST_F(WorkAreaTest, AnEmptyTableStandsOnItsPhantomRecord) {
  use(clients(0), true);
  EXPECT_TRUE(EOF_());
  EXPECT_TRUE(BOF());
  // With no records, record 1 is the phantom record; its fields read as blank values of each
  // field's type.
  EXPECT_EQ(RECNO(), 1);
  EXPECT_FALSE(FIELDGET(FIELDPOS("BRISATI")).logical());
  EXPECT_EQ(FIELDGET(FIELDPOS("NAZIV")).text(), std::string(35, ' '));
  EXPECT_EQ(FIELDGET(FIELDPOS("BROJ")).number().as_int(), 0);
  EXPECT_TRUE(FIELDGET(FIELDPOS("DATUM")).date().empty());
}

TEST_F(WorkAreaTest, MovesOutsideTheTableLeadToThePhantomRecordWhichTakesNoWrites) {
  const std::string path = clients(3);
  const std::string before = testing_support::read_file(path);
  use(path, false);
  // Every target outside 1..3 lands on record 4, one past the count, with both EOF and BOF set;
  // writes there return true but are dropped, so the file and the error list stay untouched.
  for (long long target : {0LL, -3LL, 4LL, 1000LL}) {
    DBGOTO(target);
    EXPECT_TRUE(EOF_()) << target;
    EXPECT_TRUE(BOF()) << target;
    EXPECT_EQ(RECNO(), 4) << target;
    EXPECT_TRUE(FIELDPUT(FIELDPOS("NAZIV"), "ignored"));
    EXPECT_EQ(FIELDGET(FIELDPOS("NAZIV")).text(), std::string(35, ' '));
  }
  DBCLOSEAREA();
  EXPECT_EQ(testing_support::read_file(path), before);
  EXPECT_TRUE(recorder.errors.empty());
}

TEST_F(WorkAreaTest, SkipsStopAtBothEnds) {
  use(clients(3), false);
  DBGOTO(3);
  // Skipping past the last record reaches the phantom record with only EOF set, while skipping
  // before the first stays on record 1 with BOF set.
  DBSKIP(1);
  EXPECT_TRUE(EOF_());
  EXPECT_FALSE(BOF());
  EXPECT_EQ(RECNO(), 4);
  DBSKIP(-1);
  EXPECT_EQ(RECNO(), 3);
  EXPECT_FALSE(EOF_());
  DBGOTO(1);
  DBSKIP(-1);
  EXPECT_EQ(RECNO(), 1);
  EXPECT_TRUE(BOF());
  DBSKIP(0);
  EXPECT_TRUE(BOF());
  // From record 1 with BOF set, a skip of 2 lands on record 3 and clears BOF.
  DBSKIP(2);
  EXPECT_EQ(broj(), 3);
  EXPECT_FALSE(BOF());
  DBSKIP(-5);
  EXPECT_EQ(RECNO(), 1);
  EXPECT_TRUE(BOF());
}

// DBSKIP(0) keeps BOF and EOF: on the phantom record of a table another program has
// appended to since, the cursor stands on the new record with EOF still set.
TEST_F(WorkAreaTest, ASkipInPlaceKeepsTheEdgeWhenTheRecordAppeared) {
  const std::string path = clients(3);
  use(path, true);
  DBGOTO(3);
  DBSKIP();
  ASSERT_TRUE(EOF_());
  DBSELECTAREA(2);
  ASSERT_TRUE(DBUSEAREA(false, "", path, std::string("OTHER"), true));
  // Area 2 appends record 4 through its own shared open while area 1 stands on the phantom record,
  // which was then record 4.
  ASSERT_TRUE(table().append(true));
  ASSERT_TRUE(FIELDPUT(1, rt::Number::integer(10)));
  DBUNLOCK();
  DBSELECTAREA(1);
  // The skip in place rereads: record 4 now exists, yet EOF is kept; the next skip goes to the new
  // phantom record, 5.
  DBSKIP(0);
  EXPECT_EQ(RECNO(), 4);
  EXPECT_TRUE(EOF_());
  EXPECT_FALSE(BOF());
  EXPECT_EQ(broj(), 10);
  DBSKIP();
  EXPECT_EQ(RECNO(), 5);
  EXPECT_TRUE(EOF_());
}

// Another program cut the file short while the cursor stood on a record past the new end.
class CutUnderTheCursorTest : public WorkAreaTest {
 protected:
  // Cuts the shared table to its first record through an open of its own; false where
  // the system refuses it (Windows cuts no file short beneath another open's view).
  bool cut_to_one_record(const std::string& path) {
    // A second open of the same file cuts it to 322 + 209 bytes, the header and one record.
    auto other = os::platform().open_file(path, os::Access::read_write, os::Share::shared,
                                          os::Disposition::open_existing);
    return other.ok() && other.value()->truncate(322 + 209) == os::code::ok;
  }
};

TEST_F(CutUnderTheCursorTest, TheRecordReadsBlankTakesNoWritesAndKeepsItsNumber) {
  const std::string path = clients(3);
  use(path, true);
  DBGOTO(3);
  ASSERT_TRUE(RLOCK());
  if (!cut_to_one_record(path)) GTEST_SKIP() << "the system refuses the cut";
  EXPECT_EQ(RECCOUNT(), 1);
  EXPECT_EQ(FIELDGET(3).text(), std::string(35, ' '));
  // The cursor keeps record 3, which now reads blank and drops writes, until the skip in place
  // moves it to record 2, the new phantom record.
  EXPECT_EQ(RECNO(), 3);
  EXPECT_TRUE(EOF_());
  EXPECT_FALSE(BOF());
  EXPECT_TRUE(FIELDPUT(3, "ignored"));
  EXPECT_EQ(FIELDGET(3).text(), std::string(35, ' '));
  DBSKIP(0);
  EXPECT_EQ(RECNO(), 2);
  EXPECT_TRUE(EOF_());
  EXPECT_FALSE(BOF());
  DBUNLOCK();
  // The unlock does not grow the file back.
  EXPECT_EQ(testing_support::read_file(path).size(), 322u + 209);
  EXPECT_TRUE(recorder.errors.empty());
}

// The phantom record is the end of the table, whatever BOF and EOF were before the move.
TEST_F(CutUnderTheCursorTest, ASkipInPlaceOntoThePhantomRecordIsAtTheEnd) {
  const std::string path = clients(3);
  use(path, true);
  DBGOTO(3);
  if (!cut_to_one_record(path)) GTEST_SKIP() << "the system refuses the cut";
  EXPECT_EQ(RECCOUNT(), 1);
  DBSKIP(0);
  EXPECT_EQ(RECNO(), 2);
  EXPECT_TRUE(EOF_());
  EXPECT_FALSE(BOF());
}

TEST_F(WorkAreaTest, DeletedRecordsAreVisitedUnlessTheSettingHidesThem) {
  use(clients(5, "* * *"), false);
  std::vector<long long> visited;
  for (DBGOTOP(); !EOF_(); DBSKIP()) visited.push_back(RECNO());
  EXPECT_EQ(visited, (std::vector<long long>{1, 2, 3, 4, 5}));
  rt::SET(rt::set_id::deleted, true);
  visited.clear();
  for (DBGOTOP(); !EOF_(); DBSKIP()) visited.push_back(RECNO());
  // With the deleted setting on, only rows 2 and 4 are visited; skipping back from the phantom
  // reaches 4, then 2, and a further step stays on 2 with BOF set.
  EXPECT_EQ(visited, (std::vector<long long>{2, 4}));
  DBSKIP(-1);
  EXPECT_EQ(RECNO(), 4);
  DBSKIP(-1);
  EXPECT_EQ(RECNO(), 2);
  EXPECT_FALSE(BOF());
  DBSKIP(-1);
  EXPECT_EQ(RECNO(), 2);
  EXPECT_TRUE(BOF());
  DBGOTO(2);
  // From 2, a skip of two passes 4 and runs into the end.
  DBSKIP(2);
  EXPECT_TRUE(EOF_());
}

TEST_F(WorkAreaTest, WhenEveryRecordIsHiddenTheTopIsThePhantomRecord) {
  use(clients(2, "**"), false);
  rt::SET(rt::set_id::deleted, true);
  DBGOTOP();
  EXPECT_TRUE(EOF_());
  // When every record is hidden, the top is the phantom record, here 3.
  EXPECT_EQ(RECNO(), 3);
}

TEST_F(WorkAreaTest, AliasFieldAccessLeavesTheCurrentAreaAsItWas) {
  use(clients(2), true);
  DBSELECTAREA(2);
  EXPECT_FALSE(alias_field("KLIJENTI", "BRISATI").logical());
  // Alias and field names are trimmed and compared without case, and "A" names area 1 by its
  // letter.
  EXPECT_EQ(alias_field("klijenti", " broj ").number().as_int(), 1);
  EXPECT_EQ(alias_field("A", "BROJ").number().as_int(), 1);
  EXPECT_EQ(current_area(), 2);
  // An unknown field raises with a retry flag and names the field, and the current area is left as
  // it was.
  EXPECT_THROW(alias_field("KLIJENTI", "NEMA"), Abandoned);
  EXPECT_EQ(recorder.codes(), std::vector<std::string>{"14/1003 BASE"});
  EXPECT_EQ(recorder.errors[0].operation, "NEMA");
  EXPECT_EQ(recorder.errors[0].flags, rt::can::retry);
  EXPECT_EQ(current_area(), 2);
}

TEST_F(WorkAreaTest, AnAliasOfAClosedAreaDoesNotExist) {
  use(clients(2), true);
  DBCLOSEAREA();
  DBSELECTAREA(3);
  EXPECT_THROW(alias_field("KLIJENTI", "BRISATI"), Abandoned);
  EXPECT_EQ(recorder.codes(), std::vector<std::string>{"15/1002 BASE"});
  EXPECT_EQ(recorder.errors[0].operation, "KLIJENTI");
  EXPECT_EQ(current_area(), 3);
}

TEST_F(WorkAreaTest, AssigningThroughAnAliasWritesTheField) {
  ReadableWhileExclusive readable;
  // This is installed, as in the other tests here that read the file while an exclusive open holds
  // it.
  os::ScopedPlatform readable_opens(readable);
  const std::string path = clients(2);
  use(path, false);
  DBSELECTAREA(5);
  assign_alias_field("KLIJENTI", "NAZIV", "Novo ime");
  EXPECT_EQ(current_area(), 5);
  DBSELECTAREA(1);
  DBCOMMIT();
  // NAZIV starts 13 bytes into the record, and record 1 starts right after the 322-byte header.
  EXPECT_EQ(testing_support::read_file(path).substr(322 + 13, 8), "Novo ime");
}

TEST_F(WorkAreaTest, AnEmptyAreaAnswersWithoutErrorsExceptForMoves) {
  DBSELECTAREA(7);
  EXPECT_TRUE(EOF_());
  EXPECT_TRUE(BOF());
  EXPECT_EQ(FCOUNT(), 0);
  EXPECT_EQ(RECNO(), 0);
  EXPECT_EQ(RECCOUNT(), 0);
  EXPECT_FALSE(DELETED());
  EXPECT_TRUE(recorder.errors.empty());
  // In an area with no table every move raises the same code, names itself as the operation and
  // allows neither retry nor fall back, while the queries above answer defaults.
  const std::pair<const char*, void (*)()> moves[] = {
      {"DBGOTOP", [] { DBGOTOP(); }},   {"DBSKIP", [] { DBSKIP(); }},
      {"DBGOTO", [] { DBGOTO(1); }},    {"DBCOMMIT", [] { DBCOMMIT(); }},
      {"RLOCK", [] { RLOCK(); }},       {"FLOCK", [] { FLOCK(); }},
      {"DBUNLOCK", [] { DBUNLOCK(); }}, {"DBRLOCKLIST", [] { DBRLOCKLIST(); }},
      {"DBDELETE", [] { DBDELETE(); }}, {"__DBPACK", [] { DBPACK(); }},
  };
  for (const auto& [name, move] : moves) {
    recorder.errors.clear();
    EXPECT_THROW(move(), Abandoned) << name;
    ASSERT_EQ(recorder.codes(), std::vector<std::string>{"35/2001 DBCMD"}) << name;
    EXPECT_EQ(recorder.errors[0].operation, name);
    EXPECT_EQ(recorder.errors[0].flags, 0u);
  }
}

TEST_F(WorkAreaTest, BadArgumentsOfGotoAndUseAreaAreRaised) {
  use(clients(2), false);
  EXPECT_THROW(DBGOTO(rt::Value()), Abandoned);
  EXPECT_THROW(DBGOTO(rt::Value("2")), Abandoned);
  // A real record number is truncated: 2.9 goes to record 2.
  DBGOTO(rt::Value(rt::Number::real(2.9, 1, 1)));
  EXPECT_EQ(RECNO(), 2);
  EXPECT_THROW(DBUSEAREA(true, "NODRIVER", "x"), Abandoned);
  EXPECT_THROW(DBUSEAREA(true, "", ""), Abandoned);
  // Each bad call above raised one error: the NIL and text record numbers, the unknown driver and
  // the empty file name.
  EXPECT_EQ(recorder.codes(),
            (std::vector<std::string>{"1/1003 DBCMD", "33/1020 DBFNTX", "1/1015 DBCMD", "1/1005 DBCMD"}));
}

TEST_F(WorkAreaTest, EveryRegisteredDriverOpensTheTable) {
  const std::string path = clients(1);
  // Driver names are matched without case, and each of these four opens the table.
  for (const char* driver : {"dbf", "DBFFPT", "DbfNtx", "DBFBLOB"}) {
    EXPECT_TRUE(DBUSEAREA(false, driver, path, std::nullopt, true)) << driver;
    EXPECT_EQ(broj(), 1);
  }
  EXPECT_TRUE(recorder.errors.empty());
}

TEST_F(WorkAreaTest, AliasesMustBeValidAndUnique) {
  const std::string path = clients(1);
  use(path, true);
  // Aliases that start with a digit or hold '-' are invalid; "klijenti" is already in use, and "b"
  // and "M" are refused in the same way.
  const std::pair<const char*, const char*> cases[] = {
      {"1ABC", "17/1010 DBCMD"}, {"A-B", "17/1010 DBCMD"}, {"klijenti", "18/1011 DBCMD"},
      {"b", "18/1011 DBCMD"},    {"M", "18/1011 DBCMD"},
  };
  for (const auto& [alias, code] : cases) {
    recorder.errors.clear();
    DBSELECTAREA(2);
    EXPECT_FALSE(DBUSEAREA(false, "", path, std::string(alias), true)) << alias;
    ASSERT_EQ(recorder.codes(), std::vector<std::string>{code}) << alias;
    EXPECT_EQ(recorder.errors[0].operation, alias);
    EXPECT_EQ(FCOUNT(), 0);
  }
  // Trailing spaces are trimmed and the alias is upper-cased; an empty alias leaves the area
  // without one.
  EXPECT_TRUE(DBUSEAREA(false, "", path, std::string("Drugi_2  "), true));
  EXPECT_EQ(open_areas()[1].alias, "DRUGI_2");
  DBSELECTAREA(3);
  EXPECT_TRUE(DBUSEAREA(false, "", path, std::string(), true));
  EXPECT_EQ(open_areas()[2].alias, "");
}

TEST_F(WorkAreaTest, AreasAreSelectedByNumberLetterOrAlias) {
  use(clients(1), true);
  // Leading spaces are trimmed, and the letter k selects area 11.
  DBSELECTAREA(" 2");
  EXPECT_EQ(current_area(), 2);
  DBSELECTAREA("k");
  EXPECT_EQ(current_area(), 11);
  DBSELECTAREA("Klijenti");
  EXPECT_EQ(current_area(), 1);
  DBSELECTAREA("M");
  EXPECT_EQ(current_area(), 2);
  // Here 0, 65535 and "M" each land on area 2 while only area 1 is in use, but 65534 is taken as
  // it stands.
  DBSELECTAREA(0);
  EXPECT_EQ(current_area(), 2);
  DBSELECTAREA(65535);
  EXPECT_EQ(current_area(), 2);
  DBSELECTAREA(65534);
  EXPECT_EQ(current_area(), 65534);
  // An unknown alias raises and keeps the selection.
  EXPECT_THROW(DBSELECTAREA("NOWHERE"), Abandoned);
  EXPECT_EQ(recorder.codes(), std::vector<std::string>{"15/1002 BASE"});
  EXPECT_EQ(current_area(), 65534);
  DBSELECTAREA(1);
  // A use in a new area takes the first free one.
  ASSERT_TRUE(DBUSEAREA(true, "", tree / "data/klijenti", std::string("SECOND"), true));
  EXPECT_EQ(current_area(), 2);
}

TEST_F(WorkAreaTest, WritingWithoutALockInSharedModeIsRefused) {
  const std::string path = clients(2);
  const std::string before = testing_support::read_file(path);
  use(path, true);
  DBGOTO(2);
  // In shared mode a write without the lock raises with no flags; the value stays, and so does the
  // file.
  EXPECT_THROW(FIELDPUT(FIELDPOS("BRISATI"), true), Abandoned);
  EXPECT_EQ(recorder.codes(), std::vector<std::string>{"38/1022 DBFNTX"});
  EXPECT_EQ(recorder.errors[0].flags, 0u);
  EXPECT_FALSE(FIELDGET(FIELDPOS("BRISATI")).logical());
  DBCLOSEAREA();
  EXPECT_EQ(testing_support::read_file(path), before);
}

TEST_F(WorkAreaTest, AValueOfTheWrongKindIsADataTypeError) {
  use(clients(1), false);
  // A numeric value for a logical field raises an error that allows fall back; the call still
  // returns true, but the field is unchanged.
  EXPECT_TRUE(FIELDPUT(FIELDPOS("BRISATI"), rt::Number::integer(1)));
  ASSERT_EQ(recorder.codes(), std::vector<std::string>{"33/1020 DBFNTX"});
  EXPECT_EQ(recorder.errors[0].operation, "BRISATI");
  EXPECT_EQ(recorder.errors[0].flags, rt::can::fall_back);
  EXPECT_FALSE(FIELDGET(FIELDPOS("BRISATI")).logical());
  // Field 99 is beyond the field count: it reads NIL, its write returns false, and neither raises
  // anything.
  EXPECT_TRUE(FIELDGET(99).is_nil());
  EXPECT_FALSE(FIELDPUT(99, "x"));
}

TEST_F(WorkAreaTest, WritesOnAReadOnlyTableAreRefused) {
  const std::string path = clients(1);
  ASSERT_TRUE(DBUSEAREA(false, "", path, std::nullopt, false, true));
  // On a read-only open, both a field write and an append raise.
  EXPECT_THROW(FIELDPUT(FIELDPOS("NAZIV"), "x"), Abandoned);
  EXPECT_THROW(table().append(true), Abandoned);
  EXPECT_EQ(recorder.codes(), (std::vector<std::string>{"39/1025 DBFNTX", "39/1025 DBFNTX"}));
}

TEST_F(WorkAreaTest, AppendsByOthersAreSeenAtOnceInSharedMode) {
  const std::string path = clients(2);
  use(path, true);
  DBSELECTAREA(2);
  ASSERT_TRUE(DBUSEAREA(false, "", path, std::string("OTHER"), true));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(table().append(true));
    ASSERT_TRUE(FIELDPUT(1, rt::Number::integer(10 + i)));
  }
  // The unlock in area 2 comes before area 1 moves, and area 1 then sees four records and both new
  // numbers.
  DBUNLOCK();
  DBSELECTAREA(1);
  DBGOTO(2);
  EXPECT_EQ(RECCOUNT(), 4);
  DBSKIP();
  EXPECT_EQ(broj(), 10);
  DBSKIP();
  EXPECT_EQ(broj(), 11);
}

TEST_F(WorkAreaTest, RecordsAreReadOnlyWhenNeededAndWrittenOnce) {
  FaultPlatform platform;
  os::ScopedPlatform installed(platform);
  use(clients(5), true);
  platform.reset_counts();
  for (DBGOTOP(); !EOF_(); DBSKIP()) {
  }
  // Moving alone reads nothing; each record is read once, at its first field or deleted access, so
  // five records cost five reads.
  EXPECT_EQ(platform.calls().reads, 0);
  for (DBGOTOP(); !EOF_(); DBSKIP()) {
    FIELDGET(1);
    FIELDGET(3);
    DELETED();
  }
  EXPECT_EQ(platform.calls().reads, 5);
  DBGOTO(3);
  ASSERT_TRUE(RLOCK());
  platform.reset_counts();
  FIELDPUT(3, "A");
  FIELDPUT(4, "B");
  FIELDPUT(9, true);
  DBCOMMIT();
  // Three writes to one locked record and a commit cost one read, one write and one flush; the
  // unlock and the next skip write nothing more.
  EXPECT_EQ(platform.calls().reads, 1);
  EXPECT_EQ(platform.calls().writes, 1);
  EXPECT_EQ(platform.calls().flushes, 1);
  DBUNLOCK();
  DBSKIP();
  EXPECT_EQ(platform.calls().writes, 1);
}

TEST_F(WorkAreaTest, WithoutHardCommitNothingIsFlushed) {
  FaultPlatform platform;
  os::ScopedPlatform installed(platform);
  rt::SET(rt::set_id::hardcommit, false);
  use(clients(1), false);
  FIELDPUT(3, "A");
  DBCOMMIT();
  DBCLOSEAREA();
  // With hard commit off, neither the commit nor the close flushes.
  EXPECT_EQ(platform.calls().flushes, 0);
}

TEST_F(WorkAreaTest, ASharedAppendWritesTheRecordAndTheHeaderBeforeItReturns) {
  const std::string path = clients(2);
  use(path, true);
  ASSERT_TRUE(table().append(true));
  EXPECT_EQ(RECNO(), 3);
  // A shared append locks the new record, and the record and the header's count reach the file at
  // once.
  EXPECT_EQ(DBRLOCKLIST(), std::vector<long long>{3});
  const std::string bytes = testing_support::read_file(path);
  EXPECT_EQ(u32_at(bytes, 4), 3u);
  // The blank record went over the end-of-file marker; no marker follows in shared mode.
  ASSERT_EQ(bytes.size(), 322u + 3 * 209);
  // The blank record lies over the old end-of-file marker, and no marker follows it in shared
  // mode.
  EXPECT_EQ(bytes.substr(322 + 2 * 209), std::string(209, ' '));
}

TEST_F(WorkAreaTest, AnExclusiveAppendReachesTheFileAtTheNextMoveAndTheHeaderAtCommit) {
  ReadableWhileExclusive readable;
  os::ScopedPlatform readable_opens(readable);
  const std::string path = clients(2);
  const std::string before = testing_support::read_file(path);
  use(path, false);
  ASSERT_TRUE(table().append(true));
  ASSERT_TRUE(FIELDPUT(1, rt::Number::integer(3)));
  // An exclusive append leaves the file untouched until the next move; the skip in place writes
  // the record, but the header's first 32 bytes stay the same.
  EXPECT_EQ(testing_support::read_file(path), before);
  DBSKIP(0);
  std::string bytes = testing_support::read_file(path);
  EXPECT_EQ(bytes.substr(0, 32), before.substr(0, 32));
  EXPECT_EQ(bytes.substr(322 + 2 * 209, 5), "    3");
  DBCOMMIT();
  bytes = testing_support::read_file(path);
  // The commit writes the count, 3, and a trailing 0x1A byte.
  EXPECT_EQ(u32_at(bytes, 4), 3u);
  EXPECT_EQ(bytes.size(), 322u + 3 * 209 + 1);
  EXPECT_EQ(bytes.back(), '\x1A');
}

TEST_F(WorkAreaTest, AFailedWriteBackKeepsTheChangeAndTheCursor) {
  ReadableWhileExclusive readable;
  os::ScopedPlatform readable_opens(readable);
  FaultPlatform platform(readable);
  os::ScopedPlatform installed(platform);
  const std::string path = clients(3);
  use(path, false);
  DBGOTO(2);
  ASSERT_TRUE(FIELDPUT(3, "Changed"));
  // The first write fails with disk_full, so the write-back at the skip raises, the cursor stays
  // on record 2 with the change kept, and the next skip writes it out.
  platform.fail_nth_write(1);
  EXPECT_THROW(DBSKIP(), Abandoned);
  ASSERT_EQ(recorder.codes(), std::vector<std::string>{"24/1011 DBFNTX"});
  EXPECT_EQ(recorder.errors[0].oscode, os::code::disk_full);
  EXPECT_EQ(RECNO(), 2);
  EXPECT_EQ(FIELDGET(3).text().substr(0, 7), "Changed");
  DBSKIP();
  EXPECT_EQ(RECNO(), 3);
  EXPECT_EQ(testing_support::read_file(path).substr(322 + 209 + 13, 7), "Changed");
}

TEST_F(WorkAreaTest, CloseAllClosesEveryAreaAndSelectsAreaOne) {
  const std::string path = clients(1);
  use(path, true);
  DBSELECTAREA(4);
  ASSERT_TRUE(DBUSEAREA(false, "", path, std::string("FOUR"), true));
  DBCLOSEALL();
  // Every area is closed and area 1 is selected again.
  EXPECT_TRUE(open_areas().empty());
  EXPECT_EQ(current_area(), 1);
}

}  // namespace
}  // namespace engine_test
