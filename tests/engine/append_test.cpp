// Appending from another table: fields matched by name, the raw copy when the layouts
// match, the conversions, the scope, and the deleted flag carried over.
#include <gtest/gtest.h>

#include "engine/db.h"
#include "engine/work_area_table.h"
#include "runtime/values/settings.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/fault_platform.h"

namespace engine_test {
namespace {

using namespace db;

// 32 bytes of header, nine 32-byte descriptors and 2 more: 32 + 288 + 2 = 322.
constexpr std::size_t header = 322;
// The old 208-byte record, deleted byte included, followed by the one-byte BRISATI field.
constexpr std::size_t record = 209;

// Rows of name, type letter, length and decimals as DBCREATE takes them, with integer sizes.
rt::Value structure_of(const std::vector<FieldDef>& fields) {
  rt::Array rows;
  for (const FieldDef& field : fields)
    rows.push_back(rt::Array{field.name, std::string(1, field.type), rt::Number::integer(field.length),
                             rt::Number::integer(field.decimals)});
  return rows;
}

class AppendTest : public EngineTest {
 protected:
  void SetUp() override {
    tree.make_dirs("data");
    // Mixed separators and no extension, so DBAPP has to add the default extension itself.
    old_table = tree.path() + "/data\\klijenti";
  }
  // The old eight-field client table with the given deleted bytes.
  void write_old(const std::string& flags) {
    DbfBytes table(old_client_fields());
    // One record per flag character, numbered from 1: " * *" gives four clients, the second and
    // fourth deleted.
    for (std::size_t i = 0; i < flags.size(); ++i)
      table.row(flags[i], client_texts(static_cast<int>(i + 1), "Klijent " + std::to_string(i + 1)));
    write_table("data/klijenti.dbf", table);
  }
  // The rebuild table, created and opened exclusively in area 1.
  std::string open_rebuild(const std::vector<FieldDef>& fields = client_fields()) {
    const std::string path = tree / "data/klijenti1.dbf";
    EXPECT_TRUE(DBCREATE(path, structure_of(fields)));
    use(path, false);
    return path;
  }

  std::string old_table;
};

TEST_F(AppendTest, TheOldLayoutFillsTheNewOneWithMarksFalseAndFlagsKept) {
  write_old(" * *");
  const std::string path = open_rebuild();
  ASSERT_TRUE(DBAPP(old_table, rt::Array{}));
  EXPECT_EQ(current_area(), 1);
  // The source is opened only for the append and released again, leaving the destination alone and
  // current.
  EXPECT_EQ(open_areas().size(), 1u);
  EXPECT_EQ(RECNO(), 4);
  DBCLOSEAREA();
  const std::string made = testing_support::read_file(path);
  const std::string old = testing_support::read_file(tree / "data/klijenti.dbf");
  // 322 + 4 × 209 + 1 = 1159: in exclusive mode the end-of-file byte follows the records.
  ASSERT_EQ(made.size(), header + 4 * record + 1);
  EXPECT_EQ(u32_at(made, 4), 4u);
  for (std::size_t n = 1; n <= 4; ++n) {
    // The old header is 32 + 8 × 32 + 2 = 290; equal bytes show each flag and all eight fields
    // carried over raw.
    const std::string source = old.substr(32 * 9 + 2 + (n - 1) * 208, 208);
    const std::string target = made.substr(header + (n - 1) * record, record);
    EXPECT_EQ(target.substr(0, 208), source) << n;
    EXPECT_EQ(target[208], ' ') << n;  // BRISATI blank: reads false
  }
  use(path, true);
  DBGOTO(2);
  EXPECT_TRUE(DELETED());
  // Field 9 is BRISATI, which the old layout lacks.
  EXPECT_FALSE(FIELDGET(9).logical());
}

TEST_F(AppendTest, ASharedDestinationGetsEachRecordAndHeaderAtOnce) {
  write_old("  ");
  const std::string path = tree / "data/klijenti1.dbf";
  ASSERT_TRUE(DBCREATE(path, structure_of(client_fields())));
  use(path, true);
  ASSERT_TRUE(DBAPP(old_table));
  // Only the last appended record stays locked.
  EXPECT_EQ(DBRLOCKLIST(), std::vector<long long>{2});
  const std::string made = testing_support::read_file(path);
  EXPECT_EQ(u32_at(made, 4), 2u);
  // In shared mode the records go over the end-of-file marker, which is not rewritten.
  EXPECT_EQ(made.size(), header + 2 * record);
}

TEST_F(AppendTest, IdenticalLayoutsAreCopiedByteForByte) {
  DbfBytes table(client_fields());
  // The flag X and the impossible date 20159999 come through unchanged as well.
  table.row('*', client_texts(1, "A", true))
      .row('X', client_texts(2, "B"))
      .row(' ', client_texts(3, "C", false, "20159999"));
  write_table("data/klijenti.dbf", table);
  const std::string path = open_rebuild();
  ASSERT_TRUE(DBAPP(old_table));
  DBCLOSEAREA();
  const std::string made = testing_support::read_file(path);
  const std::string old = table.bytes();
  EXPECT_EQ(made.substr(header, 3 * record), old.substr(header, 3 * record));
}

TEST_F(AppendTest, FieldsAreConvertedByTheDestinationsRules) {
  DbfBytes source({{"NAZIV", 'C', 40, 0}, {"BROJ", 'N', 8, 2}, {"DATUM", 'D', 8, 0}, {"BRISATI", 'L', 1, 0}});
  source.row(' ', {std::string(38, 'n') + "XY", "  123.46", "20160229", "T"});
  write_table("data/klijenti.dbf", source);
  open_rebuild();
  ASSERT_TRUE(DBAPP(old_table));
  // The destination NAZIV holds 35 characters, so the last 5, XY among them, are dropped.
  EXPECT_EQ(FIELDGET(FIELDPOS("NAZIV")).text(), std::string(35, 'n'));
  // The source's 123.46 reads back from the destination as the integer 123.
  EXPECT_EQ(FIELDGET(FIELDPOS("BROJ")).number().as_int(), 123);
  EXPECT_EQ(FIELDGET(FIELDPOS("DATUM")).date(), rt::Date::from_ymd(2016, 2, 29));
  EXPECT_TRUE(FIELDGET(FIELDPOS("BRISATI")).logical());
  EXPECT_TRUE(recorder.errors.empty());
}

TEST_F(AppendTest, ANumberTooWideIsADataWidthErrorThatMayDefault) {
  DbfBytes source({{"BROJ", 'N', 6, 0}, {"NAZIV", 'C', 3, 0}});
  source.row(' ', {"123456", "abc"}).row(' ', {"    12", "def"});
  write_table("data/klijenti.dbf", source);
  open_rebuild();
  ASSERT_TRUE(DBAPP(old_table));
  // Only the first row's 123456 fails; the second row's 12 fits.
  EXPECT_EQ(recorder.codes(), std::vector<std::string>{"34/1021 DBFNTX"});
  EXPECT_EQ(recorder.errors[0].operation, "BROJ");
  DBGOTO(1);
  EXPECT_EQ(FIELDGET(FIELDPOS("NAZIV")).text().substr(0, 3), "abc");  // the copy went on
  EXPECT_EQ(FIELDGET(FIELDPOS("BROJ")).number().as_int(), 0);         // "****"
  EXPECT_FALSE(DELETED());
}

TEST_F(AppendTest, AFieldOfAnotherKindEndsTheProgramUnderTheSystemHandler) {
  DbfBytes source({{"BROJ", 'C', 4, 0}});
  source.row(' ', {"  12"});
  write_table("data/klijenti.dbf", source);
  const std::string path = open_rebuild();
  {
    SystemHandler system;
    try {
      DBAPP(old_table);
      FAIL() << "the fatal report did not run";
    } catch (const FatalReported& fatal) {
      // A character source for the numeric destination field of the same name is 33/1020, naming
      // the field.
      EXPECT_EQ(code_of(fatal.error), "33/1020 DBFNTX");
      EXPECT_EQ(fatal.error.operation, "BROJ");
    }
  }
  // The source area is released again and the destination current.
  EXPECT_EQ(current_area(), 1);
  EXPECT_EQ(open_areas().size(), 1u);
}

TEST_F(AppendTest, ACopyThatFailsMarksItsRecordDeletedAndStops) {
  DbfBytes source({{"BROJ", 'C', 4, 0}});
  source.row(' ', {"  12"}).row(' ', {"  13"});
  write_table("data/klijenti.dbf", source);
  open_rebuild();
  recorder.errors.clear();
  // The recorder answers default, which continues; a handler that breaks ends the walk.
  rt::ErrorHandler breaking = rt::ERRORBLOCK([](rt::ERROR_&) {
    rt::request_break();
    return rt::Value(false);
  });
  // The break ends the walk at the first row: false, one record, and that one deleted.
  EXPECT_FALSE(DBAPP(old_table));
  rt::ERRORBLOCK(breaking);
  EXPECT_EQ(RECCOUNT(), 1);
  EXPECT_TRUE(DELETED());
}

TEST_F(AppendTest, EmptyOrUnrelatedSourcesAppendNothing) {
  // A source with no records appends nothing and still succeeds.
  write_old("");
  open_rebuild();
  EXPECT_TRUE(DBAPP(old_table));
  EXPECT_EQ(RECCOUNT(), 0);
  write_table("data/other.dbf", DbfBytes({{"X", 'C', 3, 0}}).row(' ', {"abc"}));
  // No field name in common: false, no record and no error.
  EXPECT_FALSE(DBAPP(tree / "data/other"));
  EXPECT_EQ(RECCOUNT(), 0);
  EXPECT_TRUE(recorder.errors.empty());
  EXPECT_EQ(open_areas().size(), 1u);
}

TEST_F(AppendTest, AFieldListChoosesFieldsByName) {
  write_old("  ");
  open_rebuild();
  // Names are trimmed and case-blind, FIELD-> and a one-element array are taken, and the empty
  // name is skipped.
  const rt::Value fields = rt::Array{" naziv ",     rt::Array{"FIELD->broj"}, "", "klijenti1->GRUPA",
                                     "OTHER->ZIRO", std::string(70, 'A')};
  ASSERT_TRUE(DBAPP(old_table, fields));
  DBGOTO(2);
  EXPECT_EQ(FIELDGET(FIELDPOS("NAZIV")).text().substr(0, 9), "Klijent 2");
  EXPECT_EQ(FIELDGET(FIELDPOS("BROJ")).number().as_int(), 2);
  EXPECT_EQ(FIELDGET(FIELDPOS("GRUPA")).text().substr(0, 1), " ");  // the source has no alias
  // ZIRO is named only through OTHER->, not the source, so it stays blank like the unlisted
  // ADRESA.
  EXPECT_EQ(FIELDGET(FIELDPOS("ZIRO")).text(), std::string(35, ' '));
  EXPECT_EQ(FIELDGET(FIELDPOS("ADRESA")).text(), std::string(35, ' '));
}

TEST_F(AppendTest, TheScopeSelectsSourceRecords) {
  write_old("      ");
  struct Case {
    const char* what;
    std::function<AppendScope()> scope;
    std::vector<long long> numbers;
  };
  // Field 1 as an integer, read by the scope blocks during the copy and by the check afterwards.
  auto broj = [] { return FIELDGET(1).number().as_int(); };
  const std::vector<Case> cases = {
      {"for", [&] { return AppendScope{[&] { return broj() % 2 == 0; }}; }, {2, 4, 6}},
      {"while",
       [&] {
         // AppendScope takes for, while, next count, record and rest in that order; while stops at
         // the first failing record, the fourth.
         return AppendScope{nullptr, [&] { return broj() < 4; }};
       },
       {1, 2, 3}},
      {"next",
       [] {
         return AppendScope{nullptr, nullptr, 2};
       },
       {1, 2}},
      {"next 0",
       [] {
         return AppendScope{nullptr, nullptr, 0};
       },
       {}},
      {"record",
       [] {
         return AppendScope{nullptr, nullptr, std::nullopt, rt::Value(5)};
       },
       {5}},
      {"record past the end",
       [] {
         // Record 50 of six copies nothing, and raises no error.
         return AppendScope{nullptr, nullptr, std::nullopt, rt::Value(50)};
       },
       {}},
      {"rest",
       [] {
         // rest from the freshly opened source takes all six.
         return AppendScope{nullptr, nullptr, std::nullopt, rt::Value(), true};
       },
       {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    // Recreated each time, so every case starts from an empty destination.
    open_rebuild();
    DBAPP(old_table, rt::Value(), c.scope());
    std::vector<long long> numbers;
    for (DBGOTOP(); !EOF_(); DBSKIP()) numbers.push_back(broj());
    EXPECT_EQ(numbers, c.numbers) << c.what;
    DBCLOSEAREA();
  }
  open_rebuild();
  // A record number given as text is an argument error that abandons the append.
  EXPECT_THROW(DBAPP(old_table, rt::Value(), AppendScope{nullptr, nullptr, std::nullopt, rt::Value("5")}),
               Abandoned);
  EXPECT_EQ(recorder.codes(), std::vector<std::string>{"33/1020 DBFNTX"});
  EXPECT_EQ(current_area(), 1);
}

TEST_F(AppendTest, TheSourceIsOpenedWithTheDefaultExtensionAndMustExist) {
  write_old(" ");
  open_rebuild();
  {
    SystemHandler system;
    try {
      // Still missing after .dbf is added: fatal 21/1001 with OS code 2, file not found.
      DBAPP(tree / "data/nothere");
      FAIL() << "the fatal report did not run";
    } catch (const FatalReported& fatal) {
      EXPECT_EQ(code_of(fatal.error), "21/1001 DBFNTX");
      EXPECT_EQ(fatal.error.oscode, 2);
    }
  }
  EXPECT_EQ(current_area(), 1);
  EXPECT_EQ(open_areas().size(), 1u);
  // The failed open leaves no area behind, and the next append works.
  EXPECT_TRUE(DBAPP(old_table));
  EXPECT_EQ(RECCOUNT(), 1);
}

TEST_F(AppendTest, ArgumentAndAreaErrors) {
  write_old(" ");
  DBSELECTAREA(3);
  // No table in area 3: 35/2001 on APPEND FROM.
  EXPECT_THROW(DBAPP(old_table), Abandoned);
  open_rebuild();
  // An unknown driver and an empty file name are both 1/1005, the first on __DBAPP.
  EXPECT_THROW(DBAPP(old_table, rt::Value(), {}, "NODRIVER"), Abandoned);
  EXPECT_THROW(DBAPP(""), Abandoned);
  EXPECT_EQ(recorder.codes(), (std::vector<std::string>{"35/2001 DBCMD", "1/1005 DBCMD", "1/1005 DBCMD"}));
  EXPECT_EQ(recorder.errors[0].operation, "APPEND FROM");
  EXPECT_EQ(recorder.errors[1].operation, "__DBAPP");
}

TEST_F(AppendTest, AnAppendLockRefusedSetsNetErrAndKeepsEarlierRecords) {
  write_old("   ");
  const std::string path = tree / "data/klijenti1.dbf";
  ASSERT_TRUE(DBCREATE(path, structure_of(client_fields())));
  use(path, true);
  DBSELECTAREA(2);
  // A second, shared open of the same file as OTHER in area 2, which then locks the whole file.
  ASSERT_TRUE(DBUSEAREA(false, "", path, std::string("OTHER"), true));
  ASSERT_TRUE(FLOCK());
  DBSELECTAREA(1);
  SystemHandler system;
  // The append lock is refused while OTHER holds the file lock: false, NETERR set, nothing added.
  EXPECT_FALSE(DBAPP(old_table));
  EXPECT_TRUE(NETERR());
  EXPECT_EQ(RECCOUNT(), 0);
}

}  // namespace
}  // namespace engine_test
