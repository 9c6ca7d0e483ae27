// Damaged files: whatever bytes a table file holds, opening it, reading every field of
// every record and packing it end in values or in error records, never in a crash or
// a hang. The damage is random but repeatable (fixed seeds).
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/db.h"
#include "tests/engine/engine_fixture.h"

namespace engine_test {
namespace {

using namespace db;

std::string sample_table(int which) {
  if (which == 0) {
    DbfBytes table(client_fields());
    table.row(' ', client_texts(1, "Prvi"))
        .row('*', client_texts(2, "Drugi"))
        .row('E', client_texts(3, "Treci"));
    return table.bytes();
  }
  DbfBytes table({{"I", 'I', 4, 2},
                  {"B", 'B', 8, 3},
                  {"Y", 'Y', 8, 4},
                  {"T", 'T', 8, 0},
                  {"S", '@', 8, 0},
                  {"U", 0x1A, 6, 0},
                  {"M", 'M', 10, 0},
                  {"D", 'D', 3, 0},
                  {"Q", 'Q', 5, 0},
                  {"F", 'F', 10, 4}});
  table.row(' ', {std::string(4, '\x7F'), std::string(8, '\xFF'), std::string(8, '\x80'),
                  std::string(8, '\xFF'), std::string(8, '\x01'), "a\0b\0c\0", "         1",
                  std::string(3, '\xFF'), "qqqqq", "1.5e308   "});
  return table.bytes();
}

// Reads every field of every record and packs; returns how many fields it read.
int exercise(const std::string& path) {
  int fields_read = 0;
  if (!DBUSEAREA(false, "", path, std::string("T"), false)) return -1;
  try {
    for (DBGOTOP(); !EOF_(); DBSKIP()) {
      DELETED();
      for (long long field = 1; field <= FCOUNT(); ++field) {
        FIELDGET(field);
        ++fields_read;
      }
    }
    DBSKIP(-3);
    DBPACK();
  } catch (const Abandoned&) {
  }
  DBCLOSEAREA();
  return fields_read;
}

class RobustnessTest : public EngineTest {};

TEST_F(RobustnessTest, DamagedTablesEndInValuesOrErrors) {
  const std::set<std::string> allowed = {"32/1012 T", "23/1010 T", "33/1020 T", "24/1011 T", "17/1010 DBCMD"};
  int opened = 0, refused = 0;
  for (int which = 0; which < 2; ++which) {
    const std::string original = sample_table(which);
    std::mt19937 random(static_cast<unsigned>(which + 1));
    for (int round = 0; round < 300; ++round) {
      std::string bytes = original;
      const int damage = 1 + static_cast<int>(random() % 6);
      for (int i = 0; i < damage; ++i) {
        // Mostly the header and descriptors, where the structure is decided.
        const std::size_t limit =
            (random() % 4 == 0) ? bytes.size() : std::min<std::size_t>(bytes.size(), 400);
        bytes[random() % limit] = static_cast<char>(random());
      }
      if (random() % 5 == 0) bytes.resize(random() % bytes.size());
      tree.write("t.dbf", bytes);
      recorder.errors.clear();
      (exercise(tree / "t.dbf") < 0 ? refused : opened)++;
      for (const Raised& error : recorder.errors) {
        std::string code = code_of(error);
        if (error.subsystem == "DBFNTX") code = code.substr(0, code.find(' ')) + " T";
        EXPECT_TRUE(allowed.count(code)) << code << " in round " << round << " of table " << which;
      }
    }
  }
  // Both outcomes occur, so the damage reaches the checks and beyond them.
  EXPECT_GT(opened, 50);
  EXPECT_GT(refused, 50);
}

TEST_F(RobustnessTest, ExtremeSkipsAndMovesStayInTheTable) {
  use(write_table("t.dbf", DbfBytes(client_fields()).row(' ', client_texts(1, "A"))), false);
  DBSKIP(INT64_MIN);
  EXPECT_EQ(RECNO(), 1);
  EXPECT_TRUE(BOF());
  DBSKIP(INT64_MAX);
  EXPECT_TRUE(EOF_());
  DBGOTO(INT64_MAX);
  EXPECT_EQ(RECNO(), 2);
  DBGOTO(INT64_MIN);
  EXPECT_EQ(RECNO(), 2);
}

}  // namespace
}  // namespace engine_test
