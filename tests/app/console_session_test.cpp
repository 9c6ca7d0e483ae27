// The console front end's session in this process, where the tool can be made to meet
// what a second process cannot arrange on time: the table taken away between the pack
// and the open after it.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "app/console.h"
#include "app/delvoka.h"
#include "tests/app/purge_fixture.h"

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

class ConsoleSessionTest : public PurgeTest, public ::testing::WithParamInterface<EndedInsideTheRun> {};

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
  std::istringstream terminal_in;  // nothing typed: every question is answered no
  std::ostringstream terminal_out;
  delvoka::console::Request request;
  request.interactive = false;
  request.purge = true;
  request.confirmed = true;
  delvoka::console::Session session(request, terminal_in, terminal_out);
  session.install();
  std::optional<int> ended_with;
  try {
    delvoka::MAIN();
  } catch (const testing_support::ProcessEnded& ended) {
    ended_with = ended.status;
  }
  EXPECT_NE(terminal_out.str().find("Pokušati ponovno?"), std::string::npos) << terminal_out.str();
  EXPECT_EQ(ended_with, GetParam().status) << terminal_out.str();
  seams.client_table_open = nullptr;
  EXPECT_EQ(read_client_table().size(), GetParam().records_after);
}

INSTANTIATE_TEST_SUITE_P(Ends, ConsoleSessionTest,
                         ::testing::Values(EndedInsideTheRun{"AMarkedClientKept", true, false, 2, 2},
                                           EndedInsideTheRun{"EveryMarkedClientPurgedAndPacked", false, false,
                                                             1, 0},
                                           EndedInsideTheRun{"ThePackRefused", false, true, 3, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
