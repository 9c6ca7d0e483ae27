// A purge run killed in the middle of a client: the line that names the client stays in
// the activity log, and the next start names the client with the folders it still has,
// in the log and on screen, once.
#include <gtest/gtest.h>

#include "app/folder_removal.h"
#include "runtime/text/codepage.h"
#include "runtime/values/routines.h"
#include "tests/app/purge_fixture.h"
#include "tests/support/child.h"

namespace {

using app_testing::PurgeTest;
using testing_support::ChildProcess;

struct Cut {
  const char* name;
  int modules_done;  // client 2's folders gone when the process dies
  const char* report;
};

void PrintTo(const Cut& cut, std::ostream* out) { *out << cut.name; }

class CutShortTest : public PurgeTest, public ::testing::WithParamInterface<Cut> {};

TEST_P(CutShortTest, TheNextStartNamesTheClientAndTheFoldersItStillHas) {
  write_client_table({{1, "Prvi"}, {2, "Drugi", true}, {3, "Treći"}});
  for (const char* module : delvoka::module_folders)
    tree.write(std::string("DATA/") + module + "/KL_002/spis.txt", "2");
  purge_killed_after("KL_002", GetParam().modules_done);
  auto lines = activity_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), stamped(rt::utf8_to_cp1250("Počinjem brisati klijenta:2 Drugi")));
  // Another program of the suite unmarks the client meanwhile: nothing else would ever
  // bring it to the operator's attention.
  change_client(2, "9", "F");

  std::vector<std::string> rows;
  operator_script = [&rows](ui::memory::Operator&) { rows = grid_rows(); };
  run_tool();
  const std::string report =
      std::string("Klijent:2 Drugi: brisanje prekinuto, mapa KL_002 ") + GetParam().report;
  EXPECT_EQ(box_texts(), std::vector<std::string>{report});
  lines = activity_lines();
  EXPECT_EQ(lines.back(), stamped(rt::utf8_to_cp1250(report)));
  EXPECT_EQ(rows, (std::vector<std::string>{"0|Prvi|1", "0|Drugi|2", "0|Treći|3"}));

  const std::size_t log_size = tree.read("Delvoka.log").size();
  run_tool();
  EXPECT_EQ(box_texts().size(), 1u) << "told once";
  EXPECT_EQ(tree.read("Delvoka.log").size(), log_size);
}

INSTANTIATE_TEST_SUITE_P(Moments, CutShortTest,
                         ::testing::Values(Cut{"AfterTheFirstModule", 1,
                                               "ostala je u: FIZO, MORV, PELUX, QUOLA, HALMIR, NORELT, ZORP, "
                                               "GANTERO, WEMBA, KORFALIN, URSOMA, BELTIX"},
                                           Cut{"AfterTheLastModule", 13, "nije ostala ni u jednom modulu"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// What the start makes of the activity log as it finds it: a client is told about when
// a line opened its removal and no line of its number closed it afterwards.
struct FoundLog {
  const char* name;
  std::vector<std::string> lines;  // texts, each written as a whole line unless it ends the log cut short
  std::vector<std::string> told;   // "number name" of each client told about, in log order
  bool last_cut_short = false;
};

void PrintTo(const FoundLog& log, std::ostream* out) { *out << log.name; }

class FoundLogTest : public PurgeTest, public ::testing::WithParamInterface<FoundLog> {};

TEST_P(FoundLogTest, OnlyARemovalNeverClosedIsTold) {
  write_client_table({{2, "Drugi"}, {3, "Treći"}});
  std::string log;
  for (const std::string& text : GetParam().lines) log += stamped(rt::utf8_to_cp1250(text)) + "\t\r\n";
  if (GetParam().last_cut_short) log.resize(log.size() - 3);
  tree.write("Delvoka.log", log);
  run_tool();
  std::vector<std::string> told;
  for (const std::string& client : GetParam().told)
    told.push_back("Klijent:" + client + ": brisanje prekinuto, mapa " +
                   delvoka::client_folder_name(rt::VAL(client.substr(0, client.find(' ')))) +
                   " nije ostala ni u jednom modulu");
  std::string shown;
  for (const std::string& line : told) shown += (shown.empty() ? "" : "\r\n") + line;
  EXPECT_EQ(box_texts(), told.empty() ? std::vector<std::string>{} : std::vector<std::string>{shown});
}

const std::string path_line = "Ne mogu obrisati datoteku:" + std::string(200000, 'a');

INSTANTIATE_TEST_SUITE_P(
    Logs, FoundLogTest,
    ::testing::Values(
        FoundLog{"NoStartLine", {"Start", "Klijent:2 Drugi je pobrisan"}, {}},
        FoundLog{"AStartNeverClosed", {"Start", "Počinjem brisati klijenta:2 Drugi"}, {"2 Drugi"}},
        FoundLog{"ClosedAsPurged", {"Počinjem brisati klijenta:2 Drugi", "Klijent:2 Drugi je pobrisan"}, {}},
        FoundLog{"ClosedAsNotPurged",
                 {"Počinjem brisati klijenta:2 Drugi", path_line, "GRESKA! Klijent:2 Drugi NIJE pobrisan"},
                 {}},
        FoundLog{"ClosedByAnEarlierReport",
                 {"Počinjem brisati klijenta:2 Drugi",
                  "Klijent:2 Drugi: brisanje prekinuto, mapa KL_002 ostala je u: FIZO"},
                 {}},
        FoundLog{"AVeryLongLineBefore", {path_line, "Počinjem brisati klijenta:3 Treći"}, {"3 Treći"}},
        FoundLog{"TwoRunsInOneLog",
                 {"Počinjem brisati klijenta:2 Drugi", "Počinjem brisati klijenta:3 Treći",
                  "Klijent:2 Drugi je pobrisan"},
                 {"3 Treći"}},
        FoundLog{"TwoCutShort",
                 {"Počinjem brisati klijenta:2 Drugi", "Start", "Počinjem brisati klijenta:3 Treći"},
                 {"2 Drugi", "3 Treći"}},
        FoundLog{"AStartLineCutShortByTheEnd", {"Start", "Počinjem brisati klijenta:2 Drugi"}, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
