// Creating tables: the exact file a structure gives, the name and type rules, the
// keep-open forms, and the errors.
#include <gtest/gtest.h>

#include "engine/db.h"
#include "runtime/os/os.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/fault_platform.h"

namespace engine_test {
namespace {

using namespace db;

// Sizes go in as real numbers, so DBCREATE has to take length and decimals from real number
// values.
rt::Value row(const std::string& name, const std::string& type, double length, double decimals) {
  return rt::Array{name, type, rt::Number::real(length, 5, 0), rt::Number::real(decimals, 5, 0)};
}

rt::Value structure_of(const std::vector<FieldDef>& fields) {
  rt::Array rows;
  for (const FieldDef& field : fields)
    rows.push_back(row(field.name, std::string(1, field.type), field.length, field.decimals));
  return rows;
}

class CreateTest : public EngineTest {
 protected:
  void SetUp() override { tree.make_dirs("DATA"); }
  // The descriptor bytes of field n (1-based) of a file.
  std::string descriptor(const std::string& file, std::size_t n) {
    // The header fills the first 32 bytes and each descriptor 32 more, so field n starts at 32 ×
    // n.
    return testing_support::read_file(file).substr(32 * n, 32);
  }
};

TEST_F(CreateTest, TheClientLayoutGivesTheExactFile) {
  // A backslash and no extension; the file lands as DATA/klijenti1.dbf.
  ASSERT_TRUE(DBCREATE(tree.path() + "/DATA\\klijenti1", structure_of(client_fields())));
  const std::string made = testing_support::read_file(tree / "DATA/klijenti1.dbf");
  std::string expected = DbfBytes(client_fields()).bytes();
  ASSERT_EQ(made.size(), 323u);
  const os::LocalDateTime today = os::platform().local_now();
  // Bytes 1 to 3 are the update date from the platform's local time: year minus 1900 in one byte,
  // month, day.
  EXPECT_EQ(static_cast<unsigned char>(made[1]), (today.year - 1900) % 256);
  EXPECT_EQ(made[2], today.month);
  EXPECT_EQ(made[3], today.day);
  // Only the date bytes may differ from the fixture's file.
  expected.replace(1, 3, made.substr(1, 3));
  EXPECT_EQ(made, expected);
  EXPECT_EQ(u16_at(made, 8), 322);
  EXPECT_EQ(u16_at(made, 10), 209);
}

TEST_F(CreateTest, NamesKeepTenUpperCaseCharacters) {
  const rt::Value rows =
      rt::Array{row("dugoimepolja", "C", 5, 0), row(" brisati ", "L", 1, 0), row("\tx y", "C", 1, 0)};
  ASSERT_TRUE(DBCREATE(tree / "names", rows));
  // Names are upper-cased, cut to ten characters and zero-padded to the eleven-byte slot, with
  // surrounding spaces dropped.
  EXPECT_EQ(descriptor(tree / "names.dbf", 1).substr(0, 11), std::string("DUGOIMEPOL\0", 11));
  EXPECT_EQ(descriptor(tree / "names.dbf", 2).substr(0, 11), std::string("BRISATI\0\0\0\0", 11));
  use(tree / "names.dbf", false);
  const std::vector<FieldInfo> fields = DBSTRUCT();
  ASSERT_EQ(fields.size(), 3u);
  // The leading tab goes but the inner space stays.
  EXPECT_EQ(fields[2].name, "X Y");
}

TEST_F(CreateTest, EachTypeGetsItsLengthDecimalsAndDescriptor) {
  struct Case {
    const char* type;
    double length, decimals;
    char letter;
    int stored_length, stored_decimals, flags, counter;
  } const cases[] = {
      {"d", 99, 5, 'D', 8, 0, 0, 0},
      {"D", 3, 0, 'D', 3, 0, 0, 0},
      {"L", 0, 0, 'L', 1, 0, 0, 0},
      {"Number", 6, 2, 'N', 6, 2, 0, 0},
      {"F", 255, 3, 'F', 255, 3, 0, 0},
      {"N", -4, -1, 'N', 0, 0, 0, 0},
      {"C", 300, 2, 'C', 300 & 0xFF, 1, 0, 0},
      {"I", 3, 1, 'I', 3, 1, 0, 0},
      {"I", 5, 0, 'I', 4, 0, 0, 0},
      {"2", 9, 9, 'I', 2, 0, 0, 0},
      {"4", 1, 0, 'I', 4, 0, 0, 0},
      {"B", 4, 2, 'B', 8, 2, 0, 0},
      {"8", 1, 0, 'B', 8, 0, 0, 0},
      {"Y", 1, 0, 'I', 8, 4, 0, 0},
      {"Z", 9, 3, 'B', 8, 3, 0, 0},
      {"T", 0, 0, 'T', 4, 0, 0, 0},
      {"T", 8, 0, '@', 8, 0, 4, 0},
      {"@", 1, 0, '@', 8, 0, 4, 0},
      {"=", 1, 0, '=', 8, 0, 0, 0},
      {"^", 1, 0, '^', 8, 0, 0, 1},
      {"+", 1, 0, '+', 4, 0, 0, 1},
      {"Q", 0, 0, 'Q', 1, 0, 0, 0},
      {"Q", 300, 0, 'Q', 255, 0, 0, 0},
      {"V", 2, 0, 'V', 6, 0, 0, 0},
      {"V", 4, 0, 'V', 4, 0, 0, 0},
      {"M", 4, 0, 'M', 4, 0, 0, 0},
      {"M", 7, 0, 'M', 10, 0, 0, 0},
      {"P", 1, 0, 'P', 10, 0, 4, 0},
      {"W", 1, 0, 'W', 10, 0, 4, 0},
      {"G", 4, 0, 'G', 4, 0, 4, 0},
  };
  // The type is read from its first character, case-blind, so "Number" is N and "d" is D; I 5
  // becomes 4 and Q 300 becomes 255.
  for (const Case& c : cases) {
    const std::string file = tree / "types.dbf";
    ASSERT_TRUE(DBCREATE(file, rt::Array{row("F", c.type, c.length, c.decimals)})) << c.type;
    const std::string bytes = descriptor(file, 1);
    // Descriptor bytes: type at 11, length 16, decimals 17, flags 18, and the counter as the
    // 32-bit value at 19 and the byte at 23.
    EXPECT_EQ(bytes[11], c.letter) << c.type << c.length;
    // A character length over 255 keeps its low byte here and its high byte in decimals: 300 =
    // 0x12C gives 44 and 1.
    EXPECT_EQ(static_cast<unsigned char>(bytes[16]), c.stored_length) << c.type << c.length;
    EXPECT_EQ(static_cast<unsigned char>(bytes[17]), c.stored_decimals) << c.type << c.length;
    EXPECT_EQ(bytes[18], c.flags) << c.type;
    EXPECT_EQ(u32_at(bytes, 19), static_cast<std::uint32_t>(c.counter)) << c.type;
    EXPECT_EQ(bytes[23], c.counter) << c.type;
    // The engine opens what it created.
    EXPECT_TRUE(DBUSEAREA(false, "", file, std::nullopt, false)) << c.type << c.length;
    DBCLOSEAREA();
  }
  EXPECT_TRUE(recorder.errors.empty());
}

TEST_F(CreateTest, VariableCharacterFieldsAddTheHiddenNullFlags) {
  ASSERT_TRUE(DBCREATE(tree / "q", rt::Array{row("A", "Q", 10, 0), row("B", "C", 2, 0)}));
  const std::string file = tree / "q.dbf";
  // A Q field adds a third, hidden descriptor after the two given.
  const std::string flags = descriptor(file, 3);
  EXPECT_EQ(flags.substr(0, 11), std::string("_NullFlags\0", 11));
  EXPECT_EQ(flags[11], '0');
  EXPECT_EQ(flags[16], 1);
  EXPECT_EQ(flags[18], 1);
  // 13 is its offset in the record: 1 deleted byte + 10 for A + 2 for B.
  EXPECT_EQ(u32_at(flags, 12), 13u);
  const std::string bytes = testing_support::read_file(file);
  // Header 32 + 3 × 32 + 2 = 130 and record 1 + 10 + 2 + 1 = 14 both count the hidden field.
  EXPECT_EQ(u16_at(bytes, 8), 32 + 3 * 32 + 2);
  EXPECT_EQ(u16_at(bytes, 10), 1 + 10 + 2 + 1);
}

TEST_F(CreateTest, MemoFieldsGiveAMemoFileBesideTheTable) {
  ASSERT_TRUE(DBCREATE(tree / "memo", rt::Array{row("NOTE", "M", 10, 0)}));
  // A memo field sets the version byte to 0xF5.
  EXPECT_EQ(static_cast<unsigned char>(testing_support::read_file(tree / "memo.dbf")[0]), 0xF5);
  const std::string memo = testing_support::read_file(tree / "memo.fpt");
  ASSERT_EQ(memo.size(), 512u);
  // Next free block 8 times the block size 0x40 = 64 gives the 512 bytes: the memo header fills
  // eight blocks.
  EXPECT_EQ(memo.substr(0, 8), std::string("\0\0\0\x08\0\0\0\x40", 8));
}

TEST_F(CreateTest, AnEmptyStructureGivesATableWithoutFields) {
  ASSERT_TRUE(DBCREATE(tree / "empty", rt::Array{}));
  const std::string bytes = testing_support::read_file(tree / "empty.dbf");
  // With no descriptors the header is 32 + 2 = 34 and a record is only its deleted byte.
  EXPECT_EQ(u16_at(bytes, 8), 34);
  EXPECT_EQ(u16_at(bytes, 10), 1);
  // After the header come just the terminator 0x0D, a zero byte and the end-of-file byte 0x1A.
  EXPECT_EQ(bytes.substr(32), std::string("\x0D\x00\x1A", 3));
}

TEST_F(CreateTest, TheDefaultExtensionIsAddedOnlyWithoutOne) {
  ASSERT_TRUE(DBCREATE(tree.path() + "/DATA\\klijenti1", structure_of(client_fields())));
  const std::string first = testing_support::read_file(tree / "DATA/klijenti1.dbf");
  // An explicit .dbf names the same file, overwritten with the eight-field layout.
  ASSERT_TRUE(DBCREATE(tree.path() + "/DATA\\klijenti1.dbf", structure_of(old_client_fields())));
  EXPECT_NE(testing_support::read_file(tree / "DATA/klijenti1.dbf"), first);
  ASSERT_TRUE(DBCREATE(tree / "DATA/other.tab", structure_of(client_fields())));
  EXPECT_TRUE(tree.exists("DATA/other.tab"));
  EXPECT_FALSE(tree.exists("DATA/other.tab.dbf"));
}

TEST_F(CreateTest, CreatingOverATableEmptiesIt) {
  DbfBytes table(client_fields());
  table.row(' ', client_texts(1, "Stari"));
  const std::string path = write_table("DATA/klijenti1.dbf", table);
  ASSERT_TRUE(DBCREATE(path, structure_of(client_fields())));
  // Back to the bare 323 bytes; the old record is gone.
  EXPECT_EQ(testing_support::read_file(path).size(), 323u);
  use(path, false);
  EXPECT_EQ(RECCOUNT(), 0);
}

TEST_F(CreateTest, WithoutKeepOpenTheCurrentAreaIsUntouched) {
  DbfBytes table(client_fields());
  table.row(' ', client_texts(7, "Ostaje"));
  use(write_table("klijenti.dbf", table), false);
  // Without keep-open the table is only written; area 1 keeps its table and record.
  ASSERT_TRUE(DBCREATE(tree / "new", structure_of(client_fields())));
  EXPECT_EQ(current_area(), 1);
  EXPECT_EQ(FIELDGET(1).number().as_int(), 7);
  EXPECT_EQ(open_areas().size(), 1u);
  // Kept open in the first free area, which becomes current.
  ASSERT_TRUE(DBCREATE(tree / "kept", structure_of(client_fields()), "", true, "NOVA"));
  EXPECT_EQ(current_area(), 2);
  EXPECT_EQ(open_areas()[1].alias, "NOVA");
  EXPECT_TRUE(EOF_());
  // An empty table stands at end of file on record 1, one past the last.
  EXPECT_EQ(RECNO(), 1);
  EXPECT_TRUE(RLOCK());
  EXPECT_TRUE(DBRLOCKLIST().empty());  // exclusive
  // Kept open in the current area, whose table is closed first.
  DBSELECTAREA(1);
  // false keeps it open in the current area instead: area 1's table is closed and the eight-field
  // one opens without an alias.
  ASSERT_TRUE(DBCREATE(tree / "replaced", structure_of(old_client_fields()), "", false));
  EXPECT_EQ(current_area(), 1);
  EXPECT_EQ(FCOUNT(), 8);
  EXPECT_EQ(open_areas()[0].alias, "");
}

TEST_F(CreateTest, BadArgumentsAreArgumentErrors) {
  const std::vector<rt::Value> structures = {
      rt::Value("not an array"),
      rt::Array{rt::Value("not a row")},
      rt::Array{rt::Array{"A", "C", rt::Number::integer(1)}},
      rt::Array{rt::Array{"A", "C", "1", rt::Number::integer(0)}},
      rt::Array{row("A", "", 1, 0)},
      rt::Array{row("A", "K", 1, 0)},
      rt::Array{row("A", "N", 256, 0)},
      rt::Array{row("A", "F", 300, 0)},
  };
  // Each of these, down to N 256 and F 300, is 1/1014 on DBCREATE, though C takes 300.
  for (const rt::Value& structure : structures) {
    recorder.errors.clear();
    EXPECT_THROW(DBCREATE(tree / "bad", structure), Abandoned);
    ASSERT_EQ(recorder.codes(), std::vector<std::string>{"1/1014 DBCMD"});
    EXPECT_EQ(recorder.errors[0].operation, "DBCREATE");
  }
  EXPECT_FALSE(tree.exists("bad.dbf"));
  recorder.errors.clear();
  EXPECT_THROW(DBCREATE(tree / "bad", rt::Array{}, "NODRIVER"), Abandoned);
  // An unknown driver is 1/1015.
  EXPECT_EQ(recorder.codes(), std::vector<std::string>{"1/1015 DBCMD"});
}

TEST_F(CreateTest, AnEmptyNameOrAnOverlongRecordFailsWithoutAnError) {
  // A blank name fails quietly, with no error recorded.
  EXPECT_FALSE(DBCREATE(tree / "bad", rt::Array{row("  ", "C", 1, 0)}));
  // Length 65535 makes a record of 1 + 65535 = 65536 bytes, past the 16-bit record length; 65534
  // gives exactly 65535.
  EXPECT_FALSE(DBCREATE(tree / "bad", rt::Array{row("A", "C", 65535, 0)}));
  EXPECT_TRUE(recorder.errors.empty());
  EXPECT_FALSE(tree.exists("bad.dbf"));
  EXPECT_TRUE(DBCREATE(tree / "good", rt::Array{row("A", "C", 65534, 0)}));
}

TEST_F(CreateTest, MoreThan2046FieldsIsACreateError) {
  rt::Array rows;
  for (int i = 0; i < 2047; ++i) rows.push_back(row("F" + std::to_string(i), "L", 1, 0));
  // 2047 descriptors would make the header 32 + 2047 × 32 + 2 = 65538 bytes, past 16 bits; 2046
  // give 65506.
  EXPECT_THROW(DBCREATE(tree / "wide", rows), Abandoned);
  ASSERT_EQ(recorder.codes(), std::vector<std::string>{"20/1021 DBFNTX"});
  EXPECT_EQ(recorder.errors[0].filename, tree / "wide");
  rows.pop_back();
  EXPECT_TRUE(DBCREATE(tree / "wide", rows));
  EXPECT_EQ(u16_at(testing_support::read_file(tree / "wide.dbf"), 8), 65506);
}

TEST_F(CreateTest, AFileThatCannotBeCreatedIsACreateError) {
  // One retry means the create is tried twice, so two errors are recorded.
  recorder.retries = 1;
  EXPECT_FALSE(DBCREATE(tree / "missing/t", structure_of(client_fields())));
  ASSERT_EQ(recorder.codes(), std::vector<std::string>(2, "20/1004 DBFNTX"));
  // OS code 3, path not found, for the missing folder; retry and fall back are offered.
  EXPECT_EQ(recorder.errors[0].oscode, 3);
  EXPECT_EQ(recorder.errors[0].flags, rt::can::retry | rt::can::fall_back);
  // A table another open holds cannot be recreated.
  recorder.errors.clear();
  DbfBytes table(client_fields());
  const std::string path = write_table("held.dbf", table.row(' ', client_texts(1, "A")));
  use(path, true);
  DBSELECTAREA(2);
  // From area 2 the file open in area 1 cannot be recreated: OS code 32, a sharing violation, and
  // its bytes stay.
  EXPECT_FALSE(DBCREATE(path, structure_of(client_fields())));
  ASSERT_EQ(recorder.codes(), std::vector<std::string>{"20/1004 DBFNTX"});
  EXPECT_EQ(recorder.errors[0].oscode, 32);
  EXPECT_EQ(testing_support::read_file(path), table.bytes());
}

TEST_F(CreateTest, AFailedDescriptorWriteIsAWriteError) {
  FaultPlatform platform;
  os::ScopedPlatform installed(platform);
  platform.fail_nth_write(3);
  EXPECT_THROW(DBCREATE(tree / "t", structure_of(client_fields())), Abandoned);
  EXPECT_EQ(recorder.codes(), std::vector<std::string>{"24/1011 DBFNTX"});
  // The write error abandons the create and leaves no area open.
  EXPECT_EQ(open_areas().size(), 0u);
}

}  // namespace
}  // namespace engine_test
