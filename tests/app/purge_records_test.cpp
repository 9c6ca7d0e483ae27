// The purge run and the records it meets: numbers that several records carry, number
// fields another program filled as the suite never writes them, number 0, and records
// that are already deleted.
#include <gtest/gtest.h>

#include "app/folder_removal.h"
#include "runtime/text/codepage.h"
#include "runtime/values/routines.h"
#include "tests/app/purge_fixture.h"
#include "tests/support/child.h"

namespace {

using app_testing::ClientInTable;
using app_testing::PurgeTest;
using testing_support::ChildProcess;

constexpr std::size_t header_length = 322;
constexpr std::size_t record_length = 209;

class PurgeRecordsTest : public PurgeTest {
 protected:
  // A client folder with a file in three modules, the first and the last among them.
  void give_folders(const std::string& folder) {
    for (const char* module : {"TUMBRELA", "MORV", "BELTIX"})
      tree.write(std::string("DATA/") + module + "/" + folder + "/spis.txt", folder);
  }
  bool keeps_folders(const std::string& folder) const {
    for (const char* module : {"TUMBRELA", "MORV", "BELTIX"})
      if (!tree.exists(std::string("DATA/") + module + "/" + folder + "/spis.txt")) return false;
    return true;
  }
  bool lost_folders(const std::string& folder) const {
    for (const char* module : {"TUMBRELA", "MORV", "BELTIX"})
      if (tree.exists(std::string("DATA/") + module + "/" + folder)) return false;
    return true;
  }
  // The number field of a record as another program wrote it.
  void write_number_field(long long record, const std::string& four_bytes) {
    std::string table = tree.read("DATA/klijenti.dbf");
    table.replace(header_length + static_cast<std::size_t>(record - 1) * record_length + 1, 4, four_bytes);
    tree.write("DATA/klijenti.dbf", table);
  }
  // Whether the activity log holds these texts as lines, in this order.
  ::testing::AssertionResult logged_in_order(const std::vector<std::string>& texts) const {
    const auto lines = activity_lines();
    auto at = lines.begin();
    for (const std::string& text : texts) {
      at = std::find(at, lines.end(), stamped(rt::utf8_to_cp1250(text)));
      if (at == lines.end()) {
        std::string log;
        for (const auto& line : lines) log += rt::cp1250_to_utf8(line) + "\n";
        return ::testing::AssertionFailure() << "no line \"" << text << "\" in order in\n" << log;
      }
    }
    return ::testing::AssertionSuccess();
  }
};

// A client folder belongs to every live record that carries its number; a deleted
// record owns none and is never purged again.
struct OwnersCase {
  const char* name;
  std::vector<ClientInTable> before;
  std::vector<ClientInTable> after;
  std::vector<std::string> lines;
  bool folders_kept;
};

void PrintTo(const OwnersCase& owners, std::ostream* out) { *out << owners.name; }

class NumberOwnersTest : public PurgeRecordsTest, public ::testing::WithParamInterface<OwnersCase> {};

TEST_P(NumberOwnersTest, AFolderGoesOnlyWithItsOneLiveOwner) {
  write_client_table(GetParam().before);
  give_folders("KL_005");
  boxes.queue_answer(true);
  purge();
  EXPECT_EQ(read_client_table(), GetParam().after);
  EXPECT_EQ(keeps_folders("KL_005"), GetParam().folders_kept);
  EXPECT_EQ(lost_folders("KL_005"), !GetParam().folders_kept);
  EXPECT_TRUE(logged_in_order(GetParam().lines));
}

INSTANTIATE_TEST_SUITE_P(
    Owners, NumberOwnersTest,
    ::testing::Values(OwnersCase{"AnotherLiveRecordOfTheNumber",
                                 {{5, "Peti", true}, {5, "Drugi peti"}},
                                 {{5, "Peti", true}, {5, "Drugi peti"}},
                                 {"Zapis 1: isti broj klijenta ima i zapis 2; mape se ne brišu",
                                  "GRESKA! Klijent:5 Peti NIJE pobrisan"},
                                 true},
                      OwnersCase{"TwoMarkedLiveRecordsOfTheNumber",
                                 {{5, "Peti", true}, {5, "Drugi peti", true}},
                                 {{5, "Peti", true}, {5, "Drugi peti", true}},
                                 {"Zapis 1: isti broj klijenta ima i zapis 2; mape se ne brišu",
                                  "GRESKA! Klijent:5 Peti NIJE pobrisan",
                                  "Zapis 2: isti broj klijenta ima i zapis 1; mape se ne brišu",
                                  "GRESKA! Klijent:5 Drugi peti NIJE pobrisan"},
                                 true},
                      OwnersCase{"AMarkedDeletedRecordBesideALiveOne",
                                 {{5, "Stari peti", true, true}, {5, "Novi peti"}},
                                 {{5, "Novi peti"}},
                                 {"Klijent:5 Stari peti već je obrisan i čeka pakiranje baze",
                                  "Ukupno označeno:1 brisano:0"},
                                 true},
                      OwnersCase{"AMarkedDeletedRecordAlone",
                                 {{5, "Stari peti", true, true}, {6, "Šesti"}},
                                 {{6, "Šesti"}},
                                 {"Klijent:5 Stari peti već je obrisan i čeka pakiranje baze"},
                                 true},
                      OwnersCase{"ADeletedRecordOwnsNoNumber",
                                 {{5, "Stari peti", false, true}, {5, "Novi peti", true}},
                                 {},
                                 {"Počinjem brisati klijenta:5 Novi peti", "Klijent:5 Novi peti je pobrisan"},
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// The scene of a refused pack: the purged client's record waits, deleted and marked,
// while a new client takes its number and gets folders of that name. The next run must
// leave them alone and pack the old record away.
TEST_F(PurgeRecordsTest, ARecordAwaitingItsPackNeverTakesTheFoldersOfItsNumbersNewClient) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi"}});
  give_folders("KL_001");
  boxes.queue_answer(true);
  {
    ChildProcess plain({PLAIN_PROBE, "hold", tree / "DATA/klijenti.dbf"});
    ASSERT_EQ(plain.read_line(), "ready");
    purge();
    plain.close_input();
    plain.wait();
  }
  ASSERT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi", true, true}, {2, "Drugi"}}));
  ASSERT_TRUE(lost_folders("KL_001"));
  // A program of the suite adds a client under the free number, with its folders.
  db::DBSELECTAREA(9);
  ASSERT_TRUE(db::DBUSEAREA(false, {}, tree / "DATA/klijenti.dbf", std::string("SUITE"), true));
  ASSERT_TRUE(db::DBAPPEND());
  db::FIELDPUT(1, rt::Value(rt::Number::integer(1, 4)));
  db::FIELDPUT(3, rt::Value("Novi prvi"));
  db::DBCLOSEAREA();
  give_folders("KL_001");

  boxes.queue_answer(true);
  purge();
  EXPECT_TRUE(keeps_folders("KL_001"));
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{2, "Drugi"}, {1, "Novi prvi"}}));
  EXPECT_TRUE(logged_in_order({"Klijent:1 Prvi je pobrisan", "Start",
                               "Klijent:1 Prvi već je obrisan i čeka pakiranje baze",
                               "Ukupno označeno:1 brisano:0"}));
  EXPECT_EQ(rows_after, (std::vector<std::string>{"0|Drugi|2", "0|Novi prvi|1"}));
}

// A number field that does not hold a number as the suite writes one (right-aligned
// digits) makes the record's client unknown: none of its folders go. The list shows the
// record as the engine reads it, as before.
struct NumberFieldCase {
  const char* name;
  const char* stored;  // the four bytes of BROJ
  const char* shown;   // the number the list shows for them
  bool purged;
};

void PrintTo(const NumberFieldCase& field, std::ostream* out) { *out << field.name; }

class NumberFieldTest : public PurgeRecordsTest, public ::testing::WithParamInterface<NumberFieldCase> {};

TEST_P(NumberFieldTest, OnlyANumberWrittenAsTheSuiteWritesNumbersNamesAFolder) {
  const std::string shown = GetParam().shown;
  const std::string folder = delvoka::client_folder_name(rt::VAL(shown));
  write_client_table({{1, "Klijent", true}, {2, "Drugi"}});
  write_number_field(1, GetParam().stored);
  give_folders(folder);
  boxes.queue_answer(true);
  purge();
  EXPECT_EQ(lost_folders(folder), GetParam().purged);
  EXPECT_EQ(keeps_folders(folder), !GetParam().purged);
  if (GetParam().purged) {
    EXPECT_EQ(rows_after, (std::vector<std::string>{"0|Drugi|2"}));
    return;
  }
  EXPECT_EQ(rows_after, (std::vector<std::string>{"1|Klijent|" + shown, "0|Drugi|2"}));
  EXPECT_TRUE(logged_in_order({"Zapis 1: broj klijenta \"" + std::string(GetParam().stored) +
                                   "\" nije ispravan broj; mape se ne brišu",
                               "GRESKA! Klijent:" + shown + " Klijent NIJE pobrisan"}));
}

INSTANTIATE_TEST_SUITE_P(Fields, NumberFieldTest,
                         ::testing::Values(NumberFieldCase{"AnExponent", " 1e2", "1", false},
                                           NumberFieldCase{"ABlankBetweenDigits", "9 9 ", "9", false},
                                           NumberFieldCase{"LeftAligned", "7   ", "7", false},
                                           NumberFieldCase{"AFraction", "9.99", "10", false},
                                           NumberFieldCase{"RightAligned", "   7", "7", true},
                                           NumberFieldCase{"LeadingZeros", "0007", "7", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// KL_000 is every run's to clear, unless a live record carries number 0: then those
// folders are that client's. Either way the log says which.
struct NumberZeroCase {
  const char* name;
  std::vector<ClientInTable> table;
  const char* line;
  bool cleared;
};

void PrintTo(const NumberZeroCase& zero, std::ostream* out) { *out << zero.name; }

class NumberZeroTest : public PurgeRecordsTest, public ::testing::WithParamInterface<NumberZeroCase> {};

TEST_P(NumberZeroTest, TheFoldersOfNumber0GoOnlyWhileNoLiveClientHasIt) {
  write_client_table(GetParam().table);
  give_folders("KL_000");
  boxes.queue_answer(true);
  purge();
  EXPECT_EQ(lost_folders("KL_000"), GetParam().cleared);
  EXPECT_EQ(keeps_folders("KL_000"), !GetParam().cleared);
  const auto lines = activity_lines();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[4], stamped(rt::utf8_to_cp1250(GetParam().line)));
}

INSTANTIATE_TEST_SUITE_P(
    Tables, NumberZeroTest,
    ::testing::Values(NumberZeroCase{"ALiveClient0",
                                     {{3, "Treći"}, {0, "Nulti"}},
                                     "Mape KL_000 se ne brišu: broj 0 ima zapis 2",
                                     false},
                      NumberZeroCase{"ADeletedRecord0",
                                     {{0, "Nulti", false, true}, {3, "Treći"}},
                                     "Brišem mape KL_000 svih modula.",
                                     true},
                      NumberZeroCase{"NoClient0", {{3, "Treći"}}, "Brišem mape KL_000 svih modula.", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
