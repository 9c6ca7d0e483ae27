// The table file layout: which files open, how the header and the four field types of
// the client table are read and written, and how irregular files are tolerated.
#include <gtest/gtest.h>

#include "engine/db.h"
#include "engine/dbf1/table.h"
#include "engine/work_area_table.h"
#include "runtime/text/codepage.h"
#include "runtime/values/routines.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/fault_platform.h"

namespace engine_test {
namespace {

using namespace db;

// clients() writes klijenti.dbf with rows numbered from 1 and named "Klijent 1", "Klijent 2", and
// so on.
class FormatTest : public EngineTest {
 protected:
  std::string clients(int rows, int padding = 1) {
    DbfBytes table(client_fields());
    table.padding(padding);
    for (int i = 1; i <= rows; ++i) table.row(' ', client_texts(i, "Klijent " + std::to_string(i)));
    return write_table("klijenti.dbf", table);
  }
  // Looks the field up by name in the current area.
  rt::Value field(const char* name) { return FIELDGET(FIELDPOS(name)); }
  std::string text_of(const char* name) { return field(name).text(); }
};

TEST_F(FormatTest, ClientTableReadsEveryFieldOfEveryRecord) {
  const std::string path = clients(3);
  use(path, true);
  EXPECT_EQ(FCOUNT(), 9);
  EXPECT_EQ(RECCOUNT(), 3);
  DBGOTO(2);
  EXPECT_EQ(field("BROJ").number().as_int(), 2);
  EXPECT_TRUE(field("BROJ").number().is_integer());
  EXPECT_EQ(field("BROJ").number().width(), 4);
  EXPECT_EQ(field("DATUM").date(), rt::Date::from_ymd(2015, 3, 1));
  // "Klijent 2" is 9 characters, padded with 26 blanks to the field's 35.
  EXPECT_EQ(text_of("NAZIV"), "Klijent 2" + std::string(26, ' '));
  EXPECT_EQ(text_of("GRUPA"), "A" + std::string(19, ' '));
  EXPECT_FALSE(field("BRISATI").logical());
}

TEST_F(FormatTest, HeaderWithoutPaddingByteReadsRecordsFromItsOwnLength) {
  // With no padding the header is 321 bytes, and record 2 still reads correctly from the header's
  // own length.
  use(clients(2, 0), false);
  DBGOTO(2);
  EXPECT_EQ(field("BROJ").number().as_int(), 2);
  EXPECT_EQ(text_of("ADRESA").substr(0, 7), "Ulica 2");
}

// The header claims 100 records, but the file holds 98 whole ones and 13 stray bytes. The count
// comes from the whole records, and writing the header stores 98 and leaves the file at 322 + 98 *
// 209 bytes plus the end marker.
TEST_F(FormatTest, RecordCountComesFromTheFileSizeAndAHeaderWriteStoresIt) {
  DbfBytes table(client_fields());
  for (int i = 1; i <= 98; ++i) table.row(' ', client_texts(i, "K"));
  table.stored_count(100).no_end_marker().raw("half a record");
  const std::string path = write_table("t.dbf", table);
  auto opened = dbf1::Table::open({"DBFNTX", path});
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->record_count(), 98u);
  ASSERT_TRUE(opened->write_header());
  // Destroying the table closes it before its bytes are read.
  opened.reset();
  const std::string bytes = testing_support::read_file(path);
  const std::size_t end = static_cast<std::size_t>(table.header_length() + 98 * table.record_length());
  ASSERT_EQ(bytes.size(), end + 1);
  EXPECT_EQ(bytes.back(), '\x1A');
  EXPECT_EQ(u32_at(bytes, 4), 98u);
}

// The versions in the first list open with no error; the others, which have no rows, are refused
// with 32/1012, allowing retry and fall back.
TEST_F(FormatTest, AcceptedVersionBytesOpenAndOthersAreRefusedAsCorruption) {
  for (unsigned char version :
       {0x03, 0x07, 0x83, 0x87, 0xF5, 0xE5, 0x30, 0x31, 0x32, 0x06, 0x86, 0xE6, 0xF6}) {
    const std::string path =
        write_table("v.dbf", DbfBytes(client_fields(), version).row(' ', client_texts(1, "A")));
    EXPECT_TRUE(DBUSEAREA(false, "", path, std::nullopt, true)) << int(version);
    DBCLOSEAREA();
  }
  EXPECT_TRUE(recorder.errors.empty());
  for (unsigned char version : {0x00, 0x04, 0x02, 0x8B, 0xFF}) {
    recorder.errors.clear();
    const std::string path = write_table("v.dbf", DbfBytes(client_fields(), version));
    EXPECT_FALSE(DBUSEAREA(false, "", path, std::nullopt, true)) << int(version);
    ASSERT_EQ(recorder.codes(), std::vector<std::string>{"32/1012 DBFNTX"}) << int(version);
    EXPECT_EQ(recorder.errors[0].flags, rt::can::retry | rt::can::fall_back);
    EXPECT_EQ(FCOUNT(), 0);
  }
}

TEST_F(FormatTest, VersionSevenIsWrittenBackAsThree) {
  const std::string path =
      write_table("v.dbf", DbfBytes(client_fields(), 0x07).row(' ', client_texts(1, "A")));
  use(path, false);
  DBGOTO(1);
  ASSERT_TRUE(FIELDPUT(FIELDPOS("BRISATI"), true));
  // Appends straight through the current area's table object.
  engine::WorkAreas::of_thread().current_area()->table->append(true);
  DBCLOSEAREA();
  const std::string bytes = testing_support::read_file(path);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x03);
  EXPECT_EQ(u32_at(bytes, 4), 2u);
}

TEST_F(FormatTest, EncipheredDeletedBytesReadAsDeletedAndLive) {
  DbfBytes table(client_fields());
  table.row('D', client_texts(1, "A")).row('E', client_texts(2, "B")).row('*', client_texts(3, "C"));
  table.row('X', client_texts(4, "D")).row(' ', client_texts(5, "E"));
  use(write_table("t.dbf", table), false);
  // Flags 'D' and '*' read as deleted; 'E', 'X' and a blank read as live.
  const bool expected[] = {true, false, true, false, false};
  for (int record = 1; record <= 5; ++record) {
    DBGOTO(record);
    EXPECT_EQ(DELETED(), expected[record - 1]) << record;
  }
}

TEST_F(FormatTest, CharacterFieldsArePaddedOrCut) {
  // The engine holds the table exclusively, so opens are made shared for the whole test; otherwise
  // read_file could not open it on Windows.
  ReadableWhileExclusive readable;
  os::ScopedPlatform readable_opens(readable);
  const std::string path = clients(1);
  use(path, false);
  ASSERT_TRUE(FIELDPUT(FIELDPOS("NAZIV"), "ABC"));
  ASSERT_TRUE(FIELDPUT(FIELDPOS("ADRESA"), std::string(40, 'x')));
  DBCOMMIT();
  const std::string bytes = testing_support::read_file(path);
  // Record 1 starts after the 322-byte header. NAZIV is at 13 (flag 1, BROJ 4, DATUM 8), ADRESA at
  // 48, and ZIRO at 83, whose text starts "2360000".
  const std::size_t record = 322;
  EXPECT_EQ(bytes.substr(record + 13, 35), "ABC" + std::string(32, ' '));
  EXPECT_EQ(bytes.substr(record + 48, 35), std::string(35, 'x'));
  EXPECT_EQ(bytes[record + 83], '2');  // the next field is untouched
}

// One write: the value put into a field of length and decimals, the bytes expected on disk, and
// whether a 34/1021 error is expected.
struct NumericCase {
  int length;
  int decimals;
  rt::Number value;
  const char* stored;
  bool too_wide;
};

TEST_F(FormatTest, NumbersAreRoundedRightAlignedOrFilledWithStars) {
  const NumericCase cases[] = {
      {4, 0, rt::Number::integer(12), "  12", false},
      {4, 0, rt::Number::integer(-5), "  -5", false},
      {4, 0, rt::Number::integer(0), "   0", false},
      {4, 0, rt::Number::integer(12345), "****", true},
      {4, 0, rt::Number::integer(10000), "****", true},
      {4, 0, rt::Number::real(12.5, 4, 1), "  13", false},
      {4, 0, rt::Number::real(-12.5, 4, 1), " -13", false},
      {6, 2, rt::Number::real(3.14159, 3, 5), "  3.14", false},
      {6, 2, rt::Number::real(2.5, 3, 1), "  2.50", false},
      {6, 2, rt::Number::integer(7), "  7.00", false},
      {6, 2, rt::Number::real(2.675, 3, 3), "  2.68", false},
      {6, 2, rt::Number::real(-0.001, 3, 3), "  0.00", false},
      {6, 2, rt::Number::real(-12.345, 3, 3), "-12.35", false},
      {6, 2, rt::Number::real(123.456, 3, 3), "123.46", false},
      {6, 2, rt::Number::real(1234.5, 3, 3), "******", true},
  };
  // Every case gets a fresh one-field table and a cleared recorder.
  for (const NumericCase& c : cases) {
    recorder.errors.clear();
    const std::string path = write_table(
        "n.dbf", DbfBytes({{"N", 'N', c.length, c.decimals}}).row(' ', {std::string(c.length, ' ')}));
    use(path, false);
    EXPECT_TRUE(FIELDPUT(1, c.value));
    DBCLOSEAREA();
    const std::string bytes = testing_support::read_file(path);
    // The record starts after 32 header bytes, one descriptor, the terminator and one padding byte
    // (66); the extra 1 skips the deleted flag.
    EXPECT_EQ(bytes.substr(32 + 32 + 2 + 1, static_cast<std::size_t>(c.length)), c.stored) << c.stored;
    EXPECT_EQ(recorder.codes(),
              c.too_wide ? std::vector<std::string>{"34/1021 DBFNTX"} : std::vector<std::string>{});
  }
}

// Reading keeps the field's length and decimals: "****" and blanks read as 0, and a fraction in a
// field without decimals reads as a non-integer.
TEST_F(FormatTest, NumbersReadWithTheFieldsWidthAndDecimals) {
  struct Case {
    int length, decimals;
    const char* stored;
    double value;
    bool integer;
    int width, shown_decimals;
  } const cases[] = {
      {4, 0, "  12", 12, true, 4, 0},      {4, 0, "****", 0, true, 4, 0},
      {4, 0, "    ", 0, true, 4, 0},       {4, 0, " -7 ", -7, true, 4, 0},
      {5, 0, " 1.5 ", 1.5, false, 5, 0},   {6, 2, "  3.14", 3.14, false, 3, 2},
      {6, 2, "\t+2.5x", 2.5, false, 3, 2}, {4, 0, "12a4", 12, true, 4, 0},
  };
  for (const Case& c : cases) {
    const std::string path =
        write_table("n.dbf", DbfBytes({{"N", 'N', c.length, c.decimals}}).row(' ', {c.stored}));
    use(path, false);
    const rt::Number number = FIELDGET(1).number();
    EXPECT_DOUBLE_EQ(number.as_double(), c.value) << c.stored;
    EXPECT_EQ(number.is_integer(), c.integer) << c.stored;
    EXPECT_EQ(number.width(), c.width) << c.stored;
    EXPECT_EQ(number.decimals(), c.shown_decimals) << c.stored;
    // Whatever is read, STR shows it in the field's full length.
    EXPECT_EQ(rt::STR(number).size(), static_cast<std::size_t>(c.length)) << c.stored;
    DBCLOSEAREA();
  }
}

TEST_F(FormatTest, FloatFieldsHonourAnExponent) {
  const std::pair<const char*, double> cases[] = {{"  1.5e3   ", 1500},
                                                  {"-2E-2     ", -0.02},
                                                  {"  7e      ", 7},
                                                  {"12345678901234567890", 12345678901234567890.0}};
  for (const auto& [stored, expected] : cases) {
    const int length = static_cast<int>(std::string(stored).size());
    use(write_table("float.dbf", DbfBytes({{"F", 'F', length, 0}}).row(' ', {stored})), false);
    EXPECT_DOUBLE_EQ(FIELDGET(1).number().as_double(), expected) << stored;
    DBCLOSEAREA();
  }
  // In an N field the letter ends the number.
  use(write_table("n.dbf", DbfBytes({{"N", 'N', 6, 0}}).row(' ', {" 15e2 "})), false);
  EXPECT_EQ(FIELDGET(1).number().as_int(), 15);
}

// Each date is checked as a real calendar day: 2015-02-29 and 1900-02-29 are not leap days and
// read empty, while 2000-02-29 is valid.
TEST_F(FormatTest, DatesOfEightBytesAreCheckedAgainstTheCalendar) {
  const std::pair<const char*, rt::Date> cases[] = {
      {"20160229", rt::Date::from_ymd(2016, 2, 29)},
      {"20150229", rt::Date()},
      {"        ", rt::Date()},
      {"20001301", rt::Date()},
      {"19000229", rt::Date()},
      {"20000229", rt::Date::from_ymd(2000, 2, 29)},
      {"2015 301", rt::Date()},
      {"00010101", rt::Date::from_ymd(1, 1, 1)},
  };
  for (const auto& [stored, expected] : cases) {
    use(write_table("dates.dbf", DbfBytes({{"D", 'D', 8, 0}}).row(' ', {stored})), false);
    EXPECT_EQ(FIELDGET(1).date(), expected) << stored;
    DBCLOSEAREA();
  }
}

TEST_F(FormatTest, DatesAreWrittenAsDigitsOrBlanks) {
  const std::string path = write_table(
      "dates.dbf", DbfBytes({{"A", 'D', 8, 0}, {"B", 'D', 8, 0}}).row(' ', {"20150301", "20150301"}));
  use(path, false);
  ASSERT_TRUE(FIELDPUT(1, rt::Date()));
  ASSERT_TRUE(FIELDPUT(2, rt::Date::from_ymd(2016, 2, 29)));
  DBCLOSEAREA();
  // Offset 99 is 32 header bytes, two descriptors, the terminator, padding and the deleted flag.
  // An empty date writes eight blanks.
  EXPECT_EQ(testing_support::read_file(path).substr(32 + 64 + 2 + 1, 16), "        20160229");
}

// A 4-byte D field holds a little-endian day number, which this test expects to read as
// 2000-01-01; a 3-byte field of zeros reads as empty.
TEST_F(FormatTest, BinaryDatesAreJulianDayNumbers) {
  std::string day(4, '\0');
  day[0] = static_cast<char>(2451545 & 0xFF);
  day[1] = static_cast<char>((2451545 >> 8) & 0xFF);
  day[2] = static_cast<char>(2451545 >> 16);
  const std::string path = write_table(
      "dates.dbf", DbfBytes({{"A", 'D', 4, 0}, {"B", 'D', 3, 0}}).row(' ', {day, std::string(3, '\0')}));
  use(path, false);
  EXPECT_EQ(FIELDGET(1).date(), rt::Date::from_ymd(2000, 1, 1));
  EXPECT_TRUE(FIELDGET(2).date().empty());
  ASSERT_TRUE(FIELDPUT(2, rt::Date::from_ymd(2000, 1, 2)));
  DBCOMMIT();
  EXPECT_EQ(FIELDGET(2).date(), rt::Date::from_ymd(2000, 1, 2));
}

// Written by a program that stored the date in eight bytes, as its header's record length says.
TEST_F(FormatTest, ADateOfAnotherLengthIsReadAsEightDigits) {
  // The descriptor says 5, but the header's record length of 9 (flag plus 8) is accepted, and the
  // raw bytes supply that record and its end marker.
  use(write_table("dates.dbf",
                  DbfBytes({{"C", 'D', 5, 0}}).stored_record_length(9).no_end_marker().raw(" 20160229\x1A")),
      false);
  EXPECT_EQ(RECCOUNT(), 1);
  EXPECT_EQ(FIELDGET(1).date(), rt::Date::from_ymd(2016, 2, 29));
}

// Only T, t, Y and y read true; a written true is stored as 'T' and false as 'F'.
TEST_F(FormatTest, LogicalsReadTrueOnlyForTAndY) {
  const std::pair<const char*, bool> cases[] = {{"T", true},  {"t", true},  {"Y", true},  {"y", true},
                                                {"F", false}, {"N", false}, {" ", false}, {"?", false}};
  for (const auto& [stored, expected] : cases) {
    use(write_table("l.dbf", DbfBytes({{"L", 'L', 1, 0}}).row(' ', {stored})), false);
    EXPECT_EQ(FIELDGET(1).logical(), expected) << stored;
    DBCLOSEAREA();
  }
  const std::string path =
      write_table("l.dbf", DbfBytes({{"L", 'L', 1, 0}, {"M", 'L', 1, 0}}).row(' ', {" ", " "}));
  use(path, false);
  FIELDPUT(1, true);
  FIELDPUT(2, false);
  DBCLOSEAREA();
  EXPECT_EQ(testing_support::read_file(path).substr(32 + 64 + 2 + 1, 2), "TF");
}

TEST_F(FormatTest, FieldChangesInSharedModeLeaveTheHeaderAlone) {
  const std::string path = clients(3);
  const std::string before = testing_support::read_file(path);
  use(path, true);
  DBGOTO(2);
  ASSERT_TRUE(RLOCK());
  ASSERT_TRUE(FIELDPUT(FIELDPOS("BRISATI"), true));
  DBDELETE();
  DBUNLOCK();
  DBCLOSEAREA();
  const std::string after = testing_support::read_file(path);
  EXPECT_EQ(after.substr(0, 32), before.substr(0, 32));
  EXPECT_EQ(after.size(), before.size());
  // Record 2 starts at 322 + 209 = 531; its flag becomes '*', and BRISATI, the last byte at 531 +
  // 208, becomes 'T'.
  EXPECT_EQ(after[322 + 209], '*');
  EXPECT_EQ(after[322 + 209 + 208], 'T');
}

// Each layout is refused with 32/1012 allowing only fall back: empty or blank names, unknown
// types, B and T fields of these lengths (B of 8 and T of 4 open below), and fields totalling
// 60000 bytes.
TEST_F(FormatTest, RefusedDescriptorsEndTheOpenWithCorruption) {
  const std::vector<std::vector<FieldDef>> layouts = {
      {{"", 'C', 10, 0}},
      {{"  ", 'C', 10, 0}},
      {{"NAME", 'K', 10, 0}},
      {{"NAME", 'B', 4, 0}},
      {{"NAME", 'T', 5, 0}},
      {{"NAME", '0', 1, 0}},
      {{"A", 'C', 30000, 0}, {"B", 'C', 30000, 0}, {"C", 'C', 6000, 0}},
  };
  for (const auto& layout : layouts) {
    recorder.errors.clear();
    EXPECT_FALSE(DBUSEAREA(false, "", write_table("bad.dbf", DbfBytes(layout)), std::nullopt, false));
    ASSERT_EQ(recorder.codes(), std::vector<std::string>{"32/1012 DBFNTX"})
        << layout[0].name << layout[0].type;
    EXPECT_EQ(recorder.errors[0].flags, rt::can::fall_back);
    EXPECT_EQ(FCOUNT(), 0);
  }
}

struct StoredRecordLength {
  const char* name;
  std::vector<FieldDef> fields;
  int stored;  // the header's record length
};

// Records lie where the header's record length puts them; fields that add up to another
// length would read, write and delete every record after the first at the wrong place.
TEST_F(FormatTest, ARecordLengthOtherThanTheFieldsTotalIsCorruption) {
  // The client fields add up to 209, so 210 and 208 are each one off. A D field counts as eight
  // bytes, as a test above shows, so 1 + 4 + 5 does not match it.
  const StoredRecordLength cases[] = {
      {"OneMoreThanTheFields", client_fields(), 210},
      {"OneLessThanTheFields", client_fields(), 208},
      {"ADateCountedAtItsDescriptorLength", {{"N", 'N', 4, 0}, {"D", 'D', 5, 0}}, 1 + 4 + 5},
      {"ALogicalCountedAtItsDescriptorLength", {{"L", 'L', 2, 0}, {"C", 'C', 10, 0}}, 1 + 2 + 10},
  };
  for (const StoredRecordLength& c : cases) {
    SCOPED_TRACE(c.name);
    DbfBytes table(c.fields);
    table.stored_record_length(c.stored);
    // Two texts per row; the fields after them are filled with blanks.
    for (int i = 1; i <= 13; ++i) table.row(' ', {std::to_string(i), "Klijent " + std::to_string(i)});
    const std::string path = write_table("bad.dbf", table);
    const std::string before = testing_support::read_file(path);
    for (const bool shared : {true, false}) {
      recorder.errors.clear();
      EXPECT_FALSE(DBUSEAREA(false, "", path, std::nullopt, shared));
      ASSERT_EQ(recorder.codes(), std::vector<std::string>{"32/1012 DBFNTX"});
      EXPECT_EQ(recorder.errors[0].flags, rt::can::fall_back);
      EXPECT_EQ(recorder.errors[0].filename, path);
      EXPECT_EQ(FCOUNT(), 0);
    }
    // Neither refused open, shared or exclusive, changes a byte of the file.
    EXPECT_EQ(testing_support::read_file(path), before);
  }
}

TEST_F(FormatTest, AShortHeaderIsAReadErrorThatMayBeRetried) {
  const std::string path = tree / "short.dbf";
  tree.write("short.dbf", std::string("\x03\x73\x03\x01", 4));
  recorder.retries = 2;
  EXPECT_FALSE(DBUSEAREA(false, "", path, std::nullopt, false));
  // A four-byte file: two errors are retried, and the third is answered with its default, so three
  // records are expected and the open fails.
  ASSERT_EQ(recorder.codes(), std::vector<std::string>(3, "23/1010 DBFNTX"));
  EXPECT_EQ(recorder.errors[0].filename, path);
}

TEST_F(FormatTest, ACutDescriptorAreaIsCorruption) {
  const std::string whole = DbfBytes(client_fields()).bytes();
  // 100 bytes hold the header, two descriptors and 4 bytes of the third.
  tree.write("cut.dbf", whole.substr(0, 100));
  EXPECT_FALSE(DBUSEAREA(false, "", tree / "cut.dbf", std::nullopt, false));
  EXPECT_EQ(recorder.codes(), std::vector<std::string>{"32/1012 DBFNTX"});
}

TEST_F(FormatTest, DescriptorsWithoutTerminatorEndAtTheHeaderLength) {
  std::string bytes =
      DbfBytes({{"A", 'C', 3, 0}, {"B", 'N', 2, 0}}).padding(0).row(' ', {"abc", "12"}).bytes();
  // With two fields and no padding the terminator is at 32 + 64 = 96; removing it and setting the
  // header length to 96 puts the records right after the descriptors.
  bytes.erase(96, 1);  // the terminator
  bytes[8] = 96;       // header length 32 + 2 * 32
  tree.write("t.dbf", bytes);
  use(tree / "t.dbf", false);
  EXPECT_EQ(FCOUNT(), 2);
  EXPECT_EQ(FIELDGET(1).text(), "abc");
  EXPECT_EQ(FIELDGET(2).number().as_int(), 12);
}

TEST_F(FormatTest, OtherFieldTypesRoundTrip) {
  const std::vector<FieldDef> layout = {{"I", 'I', 4, 0},  {"J", 'I', 2, 2}, {"B", 'B', 8, 3},
                                        {"Y", 'Y', 8, 4},  {"T", 'T', 4, 0}, {"S", '@', 8, 0},
                                        {"U", 0x1A, 6, 0}, {"M", 'M', 10, 0}};
  // The layout has no rows; the append below creates the one record that the puts fill.
  use(write_table("o.dbf", DbfBytes(layout).raw("")), false);
  engine::WorkAreas::of_thread().current_area()->table->append(true);
  const std::vector<rt::Value> values = {
      rt::Number::integer(-123456),        rt::Number::real(-3.25, 3, 2),
      rt::Number::real(2.125, 5, 3),       rt::Number::real(12.3456, 5, 4),
      rt::Value("13:45:30.250"),           rt::Value("2016-02-29 23:59:58.001"),
      rt::Value(rt::utf8_to_cp1250("Šal"))};
  // Field positions are 1-based; the loop puts seven values, so the memo field M is left to the
  // end.
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_TRUE(FIELDPUT(static_cast<long long>(i + 1), values[i])) << i;
  DBCOMMIT();
  DBSKIP(0);
  EXPECT_EQ(FIELDGET(1).number().as_int(), -123456);
  EXPECT_DOUBLE_EQ(FIELDGET(2).number().as_double(), -3.25);
  EXPECT_DOUBLE_EQ(FIELDGET(3).number().as_double(), 2.125);
  EXPECT_DOUBLE_EQ(FIELDGET(4).number().as_double(), 12.3456);
  EXPECT_EQ(FIELDGET(5).text(), "13:45:30.250");
  EXPECT_EQ(FIELDGET(6).text(), "2016-02-29 23:59:58.001");
  EXPECT_EQ(FIELDGET(7).text(), rt::utf8_to_cp1250("Šal"));
  EXPECT_TRUE(recorder.errors.empty());
  // Too wide for two bytes: the field keeps what it held.
  EXPECT_TRUE(FIELDPUT(2, rt::Number::integer(400)));
  EXPECT_EQ(recorder.codes(), std::vector<std::string>{"34/1021 DBFNTX"});
  EXPECT_DOUBLE_EQ(FIELDGET(2).number().as_double(), -3.25);
  // No memo-file driver: a memo reference cannot be read or written.
  recorder.errors.clear();
  EXPECT_TRUE(FIELDGET(8).is_nil());
  EXPECT_TRUE(FIELDPUT(8, "text"));
  ASSERT_EQ(recorder.codes(), (std::vector<std::string>{"33/1020 DBFNTX", "33/1020 DBFNTX"}));
  // The error's operation names the memo field.
  EXPECT_EQ(recorder.errors[0].operation, "M");
}

}  // namespace
}  // namespace engine_test
