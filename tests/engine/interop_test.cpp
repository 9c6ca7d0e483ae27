// Tables written by the engine read the same in two readers no one here wrote
// (Debian's python3-dbf and python3-dbfread), and a table python3-dbf writes reads the
// same in the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "engine/db.h"
#include "runtime/text/codepage.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/child.h"

namespace engine_test {
namespace {

using namespace db;

// Splits on newlines with getline, so a trailing newline adds no empty last line and empty text
// gives no lines at all.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What an oracle prints for a table ("read-dbf", "read-dbfread" or "write-dbf").
std::vector<std::string> oracle(const std::string& mode, const std::string& path) {
  // Runs the DBF_ORACLE script under python3 with the mode and the table path. A non-zero exit
  // fails the test with the oracle's output attached, but its lines are still returned and
  // compared.
  testing_support::ChildProcess python({"/usr/bin/python3", DBF_ORACLE, mode, path});
  const std::string output = python.read_all();
  EXPECT_EQ(python.wait(), 0) << mode << ": " << output;
  return lines_of(output);
}

// Renders one field value the way the oracles print it. Text loses trailing blanks but keeps
// leading ones, so "  vodeći razmak" stays padded, and it is turned from code page 1250 into
// UTF-8. Numbers print as integers, logicals as T or F, and a date as YYYYMMDD, e.g. 2016-02-29
// gives "20160229". An empty date is an empty string, and any other kind is "?".
std::string shown(const rt::Value& value) {
  if (value.is_text()) {
    std::string text = value.text();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return rt::cp1250_to_utf8(text);
  }
  if (value.is_number()) return std::to_string(value.number().as_int());
  if (value.is_logical()) return value.logical() ? "T" : "F";
  if (value.is_date()) {
    if (value.date().empty()) return "";
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", value.date().year(), value.date().month(),
                  value.date().day());
    return text;
  }
  return "?";
}

// The table of the current area as the oracles print it, in file order.
std::vector<std::string> engine_lines() {
  std::vector<std::string> lines;
  // Each line is "*" or a blank for the deleted flag, then every field from 1 to FCOUNT() after a
  // tab.
  for (DBGOTOP(); !EOF_(); DBSKIP()) {
    std::string line = DELETED() ? "*" : " ";
    for (long long field = 1; field <= FCOUNT(); ++field) line += "\t" + shown(FIELDGET(field));
    lines.push_back(line);
  }
  return lines;
}

// Takes the lines by value, so the caller's vector keeps its order.
std::vector<std::string> sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// One row per client field, as {name, one-letter type, length, decimals}, the shape DBCREATE takes
// here.
rt::Value client_structure() {
  rt::Array rows;
  for (const FieldDef& field : client_fields())
    rows.push_back(rt::Array{field.name, std::string(1, field.type), rt::Number::integer(field.length),
                             rt::Number::integer(field.decimals)});
  return rows;
}

class InteropTest : public EngineTest {
 protected:
  // An old eight-field client table with Croatian names, a negative number, an empty
  // date and deleted records.
  std::string old_table() {
    // Each cell is converted from UTF-8 to code page 1250 before it is stored, so the file holds
    // 1250 bytes that shown() must convert back. The first char of each row is the deleted flag,
    // and '*' marks rows 2 and 4.
    DbfBytes table(old_client_fields());
    const std::vector<std::pair<char, std::vector<std::string>>> rows = {
        {' ', {"   1", "20150301", "Šilo d.o.o.", "Ćirilska 1", "2360000-1", "", "01/111", "A"}},
        {'*', {"  -7", "        ", "Đak i sin", "Žutska 22", "", "Naziv dva", "", "B"}},
        {' ', {"9999", "20160229", "Čep", "", "", "", "", "GRUPA"}},
        {'*', {"  42", "19991231", "  vodeći razmak", "", "", "", "", ""}},
    };
    for (const auto& [flag, texts] : rows) {
      std::vector<std::string> bytes;
      for (const std::string& text : texts) bytes.push_back(rt::utf8_to_cp1250(text));
      table.row(flag, bytes);
    }
    return write_table("data/klijenti.dbf", table);
  }
};

// Runs once with an exclusive and once with a shared area on a fresh table. Each pass fills the
// table from the old one, sets field 9 of record 3 and reopens it shared, so the lines come from
// the file.
TEST_F(InteropTest, TablesTheEngineWritesReadTheSameInBothReaders) {
  old_table();
  for (bool shared : {false, true}) {
    const std::string path = tree / (shared ? "data/shared1.dbf" : "data/klijenti1.dbf");
    ASSERT_TRUE(DBCREATE(path, client_structure()));
    use(path, shared);
    ASSERT_TRUE(DBAPP(tree / "data/klijenti"));
    // RLOCK is needed even on the exclusive pass; there it succeeds without registering anything.
    DBGOTO(3);
    ASSERT_TRUE(RLOCK());
    ASSERT_TRUE(FIELDPUT(9, true));
    DBUNLOCK();
    DBCLOSEAREA();
    use(path, true);
    const std::vector<std::string> ours = engine_lines();
    ASSERT_EQ(ours.size(), 4u);
    // The old row 3 carries eight fields; the ninth is the logical set above, printed as T.
    EXPECT_EQ(ours[2], " \t9999\t20160229\tČep\t\t\t\t\tGRUPA\tT");
    EXPECT_EQ(oracle("read-dbf", path), ours) << (shared ? "shared" : "exclusive");
    // The dbfread oracle's output is compared with the engine lines sorted, not in file order.
    EXPECT_EQ(oracle("read-dbfread", path), sorted(ours)) << (shared ? "shared" : "exclusive");
    DBCLOSEAREA();
  }
  EXPECT_TRUE(recorder.errors.empty());
}

// The reverse direction: python3-dbf writes four records and prints them, and the engine must read
// the same lines in file order.
TEST_F(InteropTest, ATableWrittenByPythonDbfReadsTheSameInTheEngine) {
  const std::string path = tree / "written.dbf";
  const std::vector<std::string> theirs = oracle("write-dbf", path);
  ASSERT_EQ(theirs.size(), 4u);
  const std::string bytes = testing_support::read_file(path);
  // 321 = 32 header bytes + 9 descriptors of 32 + 1 terminator; the engine's own client tables are
  // 322 long, so the engine must accept the shorter header.
  EXPECT_EQ(u16_at(bytes, 8), 321) << "the table has no padding byte after the terminator";
  // 32 + 32 + 12 = 76 is bytes 12..15 of the second field descriptor.
  EXPECT_NE(u32_at(bytes, 32 + 32 + 12), 0u) << "the descriptors carry field offsets";
  use(path, true);
  EXPECT_EQ(engine_lines(), theirs);
  EXPECT_TRUE(recorder.errors.empty());
}

}  // namespace
}  // namespace engine_test
