// The console front end as an operator uses it: the real program, copied into a data
// tree in a temporary folder, talking over its terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/folder_removal.h"
#include "runtime/text/codepage.h"
#include "tests/app/tool_fixture.h"
#include "tests/support/child.h"

namespace {

using app_testing::ClientInTable;
using testing_support::ChildProcess;

class ConsoleTest : public app_testing::ToolTest {
 protected:
  std::string console = tree / "delvoka-console";

  // This test process holds a single-instance guard of its own; it must not be the one
  // the programs under test guard.
  std::string program_name() const override { return "console-test-runner"; }

  void SetUp() override {
    ToolTest::SetUp();
    make_module_folders();
    std::filesystem::copy_file(DELVOKA_CONSOLE, console);
    write_client_table({{1, "Prvi"}, {2, "Đurđa Šimić", true}, {3, "Treći"}}, false);
  }
  std::unique_ptr<ChildProcess> start(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), console);
    return std::make_unique<ChildProcess>(arguments, std::vector<std::pair<std::string, std::string>>{},
                                          tree.path());
  }
  std::string run(std::vector<std::string> arguments, int expected_status = 0) {
    auto program = start(std::move(arguments));
    std::string output = program->read_all();
    EXPECT_EQ(program->wait(), expected_status) << output;
    return output;
  }
};

TEST_F(ConsoleTest, ListsTheClientsAfterTheUpgradeInUtf8) {
  const std::string output = run({"--list"});
  EXPECT_NE(output.find("[    ]       1  Prvi\n"), std::string::npos) << output;
  EXPECT_NE(output.find("[    ]       2  Đurđa Šimić\n"), std::string::npos) << output;
  EXPECT_NE(output.find("klijenata: 3"), std::string::npos) << output;
  EXPECT_TRUE(tree.exists("DATA/klijenti.bck"));
  EXPECT_EQ(read_client_table().size(), 3u);
}

TEST_F(ConsoleTest, TogglesAndPurgesUnattended) {
  tree.write("DATA/NORELT/KL_002/spis.txt", "2");
  run({"--toggle", "2", "--toggle", "3", "--toggle", "3"});
  EXPECT_EQ(read_client_table(),
            (std::vector<ClientInTable>{{1, "Prvi"}, {2, "Đurđa Šimić", true}, {3, "Treći"}}));
  const std::string output = run({"--purge", "--yes", "--list"});
  EXPECT_NE(output.find("Nastaviti s brisanjem?\n--yes: da"), std::string::npos) << output;
  EXPECT_NE(output.find("Završeno."), std::string::npos) << output;
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi"}, {3, "Treći"}}));
  EXPECT_FALSE(tree.exists("DATA/NORELT/KL_002"));
  EXPECT_NE(
      tree.read("Delvoka.log").find("Klijent:2 " + rt::utf8_to_cp1250("Đurđa Šimić") + " je pobrisan\t\r\n"),
      std::string::npos);
}

TEST_F(ConsoleTest, WithoutYesThePurgeAsksOnTheTerminal) {
  run({"--toggle", "1"});
  auto program = start({"--purge"});
  program->send_line("");  // a stray Enter is no answer
  program->send_line("n");
  const std::string output = program->read_all();
  EXPECT_EQ(program->wait(), 2) << "the marked client is still there";
  EXPECT_NE(output.find("Nastaviti s brisanjem?"), std::string::npos) << output;
  EXPECT_EQ(read_client_table().size(), 3u);
  EXPECT_NE(tree.read("Delvoka.log").find("Odustao od brisanja.\t\r\n"), std::string::npos);
}

TEST_F(ConsoleTest, AnInteractiveSessionMarksAndPurges) {
  auto program = start({});
  for (const char* line : {"3", "b", "da", "", "k"}) program->send_line(line);
  const std::string output = program->read_all();
  EXPECT_EQ(program->wait(), 0) << output;
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi"}, {2, "Đurđa Šimić"}}));
}

TEST_F(ConsoleTest, ASecondCopyOfTheToolIsRefused) {
  auto first = start({});
  ASSERT_NE(first->read_line(), "");  // the first copy has started and lists the clients
  const std::string second = run({"--list"}, 1);
  EXPECT_NE(second.find("Program Already Running"), std::string::npos) << second;
  EXPECT_EQ(second.find("klijenata:"), std::string::npos) << second;
  first->send_line("k");
  EXPECT_EQ(first->wait(), 0);
}

TEST_F(ConsoleTest, TheWindowProgramAndTheConsoleExcludeEachOther) {
  std::filesystem::copy_file(DELVOKA_WINDOW, tree / "delvoka");
  ChildProcess window({tree / "delvoka"}, {{"QT_QPA_PLATFORM", "offscreen"}}, tree.path());
  // The table still has the old layout, so the window program backs it up as the first
  // step of its upgrade, which comes after it took the guard. A console started before
  // that would take the guard first and rightly send the window program away instead.
  for (int waited = 0; waited < 300 && !tree.exists("DATA/klijenti.bck"); ++waited) usleep(100000);
  ASSERT_TRUE(tree.exists("DATA/klijenti.bck")) << "the window program never started its upgrade";
  const std::string second = run({"--list"}, 1);
  EXPECT_NE(second.find("Program Already Running"), std::string::npos) << second;
  EXPECT_EQ(second.find("klijenata:"), std::string::npos) << second;
  window.kill_now();
}

}  // namespace

namespace {

class ConsoleFailureTest : public ConsoleTest {};

TEST_F(ConsoleFailureTest, ACorruptClientTableEndsInTheFatalErrorReport) {
  tree.write("DATA/klijenti.dbf", std::string("\x04\x7B\x03\x05", 4) + std::string(60, '\0'));
  const std::string output = run({"--list"}, 3);
  EXPECT_NE(output.find("Program Error"), std::string::npos) << output;
  EXPECT_NE(output.find("Error DBFNTX/1012  Corruption detected"), std::string::npos) << output;
  const std::string log = tree.read("ErrorLog.htm");
  EXPECT_EQ(log.rfind("<HTML><HEAD><TITLE>", 0), 0u) << log;
  EXPECT_NE(log.find("Error DBFNTX/1012  Corruption detected"), std::string::npos) << log;
  EXPECT_NE(log.find("Called from UPGRADEKLIJENT("), std::string::npos) << log;
  EXPECT_FALSE(tree.exists("DATA/klijenti.bck"));
}

TEST_F(ConsoleFailureTest, AnUnattendedPurgeGivesUpALockedClientAfterItsWait) {
  run({"--toggle", "1", "--toggle", "3"});
  testing_support::ChildProcess holder = hold_record_lock(1);
  ASSERT_EQ(holder.read_line(), "locked");
  const std::string output = run({"--purge", "--yes", "--wait", "1"}, 2);
  EXPECT_NE(output.find("Čekam da drugi program otpusti klijenta Prvi."), std::string::npos) << output;
  holder.send_line("release");
  holder.wait();
  const auto table = read_client_table();
  ASSERT_EQ(table.size(), 3u) << "the pack was refused while the holder had the table open";
  EXPECT_EQ(table[0], (ClientInTable{1, "Prvi", true}));
  EXPECT_TRUE(table[2].deleted);
  EXPECT_NE(tree.read("Delvoka.log").find(rt::utf8_to_cp1250("Odustao od čekanja na zapis klijenta 1")),
            std::string::npos);
}

TEST_F(ConsoleFailureTest, ArgumentsItDoesNotUnderstandAreRefused) {
  const std::string output = run({"--purge", "--now"}, 64);
  EXPECT_FALSE(tree.exists("DATA/klijenti.bck")) << "nothing ran";
}

}  // namespace

namespace {

// Trees where one folder of client 5 has a twin spelled in other letter case. Each
// spelling may hold the client's real data, so the purge removes nothing of client 5,
// says so in the log and ends with the status of marked clients left behind.
struct TwinTree {
  const char* name;
  void (*lay_out)(const testing_support::TempDir& tree);
  std::vector<const char*> client_5_folders;  // each must keep its file
};

class ConsoleTwinTreeTest : public ConsoleTest, public ::testing::WithParamInterface<TwinTree> {};

TEST_P(ConsoleTwinTreeTest, NothingOfTheClientIsRemoved) {
  write_client_table({{5, "Peti", true}, {6, "Sesti"}});
  for (const char* module : delvoka::module_folders)
    tree.write(std::string("DATA/") + module + "/KL_005/a", "5");
  GetParam().lay_out(tree);
  const std::string output = run({"--purge", "--yes"}, 2);
  for (const char* folder : GetParam().client_5_folders)
    EXPECT_EQ(tree.read(std::string(folder) + "/a"), "5") << folder;
  const std::string log = tree.read("Delvoka.log");
  EXPECT_NE(log.find("GRESKA! Klijent:5 Peti NIJE pobrisan"), std::string::npos) << log;
  EXPECT_NE(log.find("Ne mogu obrisati direktorij:"), std::string::npos) << log;
  EXPECT_EQ(log.find("je pobrisan"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Trees, ConsoleTwinTreeTest,
    ::testing::Values(
        // The table in data/, its own client folders beside it, and a DATA/ of its own.
        TwinTree{"DataAndDATA",
                 [](const testing_support::TempDir& tree) {
                   std::filesystem::rename(tree / "DATA", tree / "data");
                   for (const char* module : delvoka::module_folders)
                     tree.write(std::string("DATA/") + module + "/KL_005/a", "5");
                 },
                 {"data/TUMBRELA/KL_005", "data/MORV/KL_005", "data/BELTIX/KL_005", "DATA/TUMBRELA/KL_005",
                  "DATA/MORV/KL_005", "DATA/BELTIX/KL_005"}},
        TwinTree{"MORVAndmorv",
                 [](const testing_support::TempDir& tree) { tree.write("DATA/morv/KL_005/a", "5"); },
                 {"DATA/TUMBRELA/KL_005", "DATA/FIZO/KL_005", "DATA/MORV/KL_005", "DATA/morv/KL_005",
                  "DATA/BELTIX/KL_005"}},
        TwinTree{"KL_005Andkl_005",
                 [](const testing_support::TempDir& tree) { tree.write("DATA/PELUX/kl_005/a", "5"); },
                 {"DATA/TUMBRELA/KL_005", "DATA/PELUX/KL_005", "DATA/PELUX/kl_005", "DATA/BELTIX/KL_005"}}),
    [](const ::testing::TestParamInfo<TwinTree>& info) { return info.param.name; });

// A name is one cell of one row: a client name that holds line ends or escape
// sequences can neither add rows to the list nor steer the terminal.
TEST_F(ConsoleTest, ControlBytesInANameAreShownNotObeyed) {
  write_client_table({{1, "Ana\r\n    9  [ da ]      99  Lažni"},
                      {2, "Boris\x1B[2J\x1B[31mCrveni"},
                      {3, "Tab\tZvono\x07Kraj\x7F"}});
  const std::string output = run({"--list"});
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(output.substr(start, end - start));
  EXPECT_EQ(lines, (std::vector<std::string>{"  red  oznaka    broj  klijent",
                                             "    1  [    ]       1  Ana^M^J    9  [ da ]      99  Lažni",
                                             "    2  [    ]       2  Boris^[[2J^[[31mCrveni",
                                             "    3  [    ]       3  Tab^IZvono^GKraj^?", "  klijenata: 3"}));
}

// Every way a request falls short has an exit status of its own, so that a script can
// tell them apart.
struct Shortfall {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  const char* printed;
  bool first_record_locked = false;  // another program keeps client 1's record locked
  bool log_unwritable = false;       // a folder stands where the activity log goes
};

void PrintTo(const Shortfall& shortfall, std::ostream* out) { *out << shortfall.name; }

class ConsoleStatusTest : public ConsoleTest, public ::testing::WithParamInterface<Shortfall> {};

TEST_P(ConsoleStatusTest, ExitsWithItsOwnStatus) {
  const Shortfall& shortfall = GetParam();
  run({"--list"});  // the upgrade: the table cannot be replaced while another program has it open
  std::unique_ptr<ChildProcess> holder;
  if (shortfall.first_record_locked) {
    holder = std::make_unique<ChildProcess>(
        testing_support::child_command("lock_client_record", {tree / "DATA/klijenti.dbf", "1"}));
    ASSERT_EQ(holder->read_line(), "locked");
  }
  if (shortfall.log_unwritable) tree.make_dirs("Delvoka.log");
  const std::string output = run(shortfall.arguments, shortfall.status);
  EXPECT_NE(output.find(shortfall.printed), std::string::npos) << output;
  if (holder) {
    holder->send_line("release");
    holder->wait();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shortfalls, ConsoleStatusTest,
    ::testing::Values(
        Shortfall{"ARowBeforeTheFirst", {"--toggle", "0"}, 5, "nema retka 0"},
        Shortfall{
            "ARowPastTheLast", {"--toggle", "99", "--toggle", "1", "--list"}, 5, "[ da ]       1  Prvi"},
        Shortfall{
            "AToggleGivenUp", {"--toggle", "1", "--wait", "1", "--list"}, 4, "[    ]       1  Prvi", true},
        Shortfall{"APurgeWithoutItsTrail",
                  {"--toggle", "2", "--purge", "--yes"},
                  2,
                  "Ne mogu pisati u dnevnik Delvoka.log. Brisanje nije pokrenuto.",
                  false,
                  true}),
    [](const ::testing::TestParamInfo<Shortfall>& info) { return info.param.name; });

}  // namespace
