// A purge run on a Samba server killed in the middle of a client, while the suite's
// programs work on the share: the line that names the client stays, and the next start
// of the console names the client with the folders it still has.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/folder_removal.h"
#include "runtime/text/codepage.h"
#include "tests/app/tool_fixture.h"
#include "tests/samba/samba_server.h"

namespace {

using samba_testing::SambaServer;
using testing_support::ChildProcess;

class SambaCutShortTest : public app_testing::ToolTest {
 protected:
  std::string console = tree / "delvoka-console";
  std::unique_ptr<SambaServer> server;
  std::unique_ptr<samba_testing::SmbClient> client;

  std::string program_name() const override { return "samba-cut-short-runner"; }

  void SetUp() override {
    const std::string missing = samba_testing::missing_for_samba();
    if (!missing.empty()) GTEST_SKIP() << missing;
    ToolTest::SetUp();
    make_module_folders();
    std::filesystem::copy_file(DELVOKA_CONSOLE, console);
    write_client_table({{1, "Prvi"}, {2, "Drugi", true}, {3, "Treći"}});
    for (const char* module : delvoka::module_folders)
      tree.write(std::string("DATA/") + module + "/KL_002/spis.txt", "2");
    samba_testing::give_to_server_user(tree.path());
    server = std::make_unique<SambaServer>(tree.path());
    ASSERT_TRUE(server->running());
    client = server->connect();
  }
  void TearDown() override {
    client.reset();
    server.reset();
    if (!IsSkipped()) ToolTest::TearDown();
  }
  std::string list() {
    ChildProcess program({console, "--list"}, {}, tree.path());
    std::string output = program.read_all();
    EXPECT_EQ(program.wait(), 0) << output;
    return output;
  }
};

TEST_F(SambaCutShortTest, AKillAfterTheFirstModuleLeavesTheStartLineAndTheNextStartReportsTheClient) {
  // A program of the suite on a workstation has the table open, as on any working day.
  ASSERT_EQ(client->command("open DATA/klijenti.dbf rw rw"), "open 0");
  purge_killed_after("KL_002", 1);
  EXPECT_FALSE(tree.exists("DATA/TUMBRELA/KL_002"));
  EXPECT_TRUE(tree.exists("DATA/FIZO/KL_002/spis.txt"));
  auto lines = activity_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), stamped(rt::utf8_to_cp1250("Počinjem brisati klijenta:2 Drugi")));
  // Another program unmarks the client before anyone looks.
  change_client(2, "9", "F");

  const std::string report =
      "Klijent:2 Drugi: brisanje prekinuto, mapa KL_002 ostala je u: FIZO, MORV, PELUX, QUOLA, HALMIR, "
      "NORELT, "
      "ZORP, GANTERO, WEMBA, KORFALIN, URSOMA, BELTIX";
  const std::string first = list();
  EXPECT_NE(first.find(report), std::string::npos) << first;
  EXPECT_NE(rt::cp1250_to_utf8(tree.read("Delvoka.log")).find(report + "\t\r\n"), std::string::npos);
  const std::string second = list();
  EXPECT_EQ(second.find("brisanje prekinuto"), std::string::npos) << "told once: " << second;
}

}  // namespace
