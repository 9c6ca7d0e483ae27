// A purge run killed in the middle of a client: the line that names the client stays in
// the activity log, and the next start names the client with the folders it still has,
// in the log and on screen, once.
#include <gtest/gtest.h>

#include "app/folder_removal.h"
#include "runtime/text/codepage.h"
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
