// The console front end's session in this process, where the tool can be made to meet
// what a second process cannot arrange on time: the table taken away between the pack
// and the open after it.
#include <gtest/gtest.h>

#include <sstream>

#include "app/console.h"
#include "app/delvoka.h"
#include "tests/app/purge_fixture.h"
#include "ui/ui.h"

namespace {

using app_testing::PurgeTest;

// The open after the pack (or after the refused pack) is refused for good, and the
// unattended console answers "Pokušati ponovno?" with no: the tool ends inside the run.
// The process still ends with the status the session earned, which says whether marked
// clients are left.
struct EndedInsideTheRun {
  const char* name;
  bool read_only_file;  // client 2 keeps its folder, and so its record and mark
  bool pack_refused;    // the purged records are deleted but not packed away
  std::size_t records_after;
  int status;
};

void PrintTo(const EndedInsideTheRun& ended, std::ostream* out) { *out << ended.name; }

// The tool run as the console program runs it, in this process.
class SessionTest : public PurgeTest {
 protected:
  std::istringstream nothing_typed;  // every question is answered no
  std::ostringstream terminal_out;

  // Runs an unattended session that asks for the purge (with --yes when `confirmed`)
  // from MAIN to the exit routine: the status the process ends with.
  int run_unattended_purge(bool confirmed) {
    delvoka::console::Request request;
    request.interactive = false;
    request.purge = true;
    request.confirmed = confirmed;
    delvoka::console::Session session(request, nothing_typed, terminal_out);
    session.install();
    try {
      delvoka::MAIN();
      ui::exit_routine();
    } catch (const testing_support::ProcessEnded& ended) {
      return ended.status;
    }
  }
};

class ConsoleSessionTest : public SessionTest, public ::testing::WithParamInterface<EndedInsideTheRun> {};

TEST_P(ConsoleSessionTest, TheStatusCountsTheMarkedClientsLeft) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi", true}, {3, "Treći"}});
  tree.write("DATA/FIZO/KL_002/spis.txt", "2");
  if (GetParam().read_only_file) testing_support::make_read_only(tree / "DATA/FIZO/KL_002/spis.txt");
  bool pack_tried = false;
  seams.client_table_open = [&](os::Share share) {
    if (share == os::Share::exclusive) pack_tried = true;
    const bool refused = share == os::Share::exclusive ? GetParam().pack_refused : pack_tried;
    return refused ? os::code::sharing_violation : os::code::ok;
  };
  EXPECT_EQ(run_unattended_purge(true), GetParam().status) << terminal_out.str();
  EXPECT_NE(terminal_out.str().find("Pokušati ponovno?"), std::string::npos) << terminal_out.str();
  seams.client_table_open = nullptr;
  EXPECT_EQ(read_client_table().size(), GetParam().records_after);
}

// A run that ended inside its pack leaves nothing of itself to the next run of the tool
// in the same process: there, marked clients whose rows the ended run had purged and
// packed away count as left like any other.
TEST_F(SessionTest, ARunEndedInsideItsPackLeavesNothingToTheNextRun) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi", true}, {3, "Treći"}});
  bool packed = false;
  seams.client_table_open = [&](os::Share share) {
    if (share == os::Share::exclusive) packed = true;
    return share == os::Share::shared && packed ? os::code::sharing_violation : os::code::ok;
  };
  EXPECT_EQ(run_unattended_purge(true), 0) << terminal_out.str();
  seams.client_table_open = nullptr;
  ASSERT_EQ(read_client_table(), (std::vector<app_testing::ClientInTable>{{3, "Treći"}}));
  write_client_table({{1, "Ana", true}, {2, "Boris", true}});
  EXPECT_EQ(run_unattended_purge(false), 2) << "the purge declined, both clients left\n"
                                            << terminal_out.str();
}

INSTANTIATE_TEST_SUITE_P(Ends, ConsoleSessionTest,
                         ::testing::Values(EndedInsideTheRun{"AMarkedClientKept", true, false, 2, 2},
                                           EndedInsideTheRun{"EveryMarkedClientPurgedAndPacked", false, false,
                                                             1, 0},
                                           EndedInsideTheRun{"ThePackRefused", false, true, 3, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
