// The console front end as an operator uses it: the real program, copied into a data
// tree in a temporary folder, talking over its terminal.
#include <gtest/gtest.h>

#include "app/folder_removal.h"
#include "runtime/text/codepage.h"
#include "tests/app/console_fixture.h"
#include "tests/support/host.h"

namespace {

using app_testing::ClientInTable;
using app_testing::ConsoleTest;
using testing_support::ChildProcess;
using testing_support::piped_text;

TEST_F(ConsoleTest, ListsTheClientsAfterTheUpgrade) {
  const std::string output = run({"--list"});
  EXPECT_NE(output.find("[    ]       1  Prvi\n"), std::string::npos) << output;
  EXPECT_NE(output.find(piped_text("[    ]       2  Đurđa Šimić\n")), std::string::npos) << output;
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
  EXPECT_NE(output.find(piped_text("Završeno.")), std::string::npos) << output;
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

// Ctrl+C while the run waits for the lock of the first client's record ends the wait at
// once, as the window's "Odustani" does: that client keeps everything, the run stops
// before the next one and writes its closing lines. The program ends while the other
// program still holds the lock.
TEST_F(ConsoleTest, CtrlCEndsTheWaitAndStopsThePurgeBeforeTheNextClient) {
  run({"--toggle", "1", "--toggle", "3"});
  for (const char* client : {"KL_001", "KL_003"})
    tree.write(std::string("DATA/NORELT/") + client + "/spis.txt", "s");
  ChildProcess holder = hold_record_lock(1);
  ASSERT_EQ(holder.read_line(), "locked");
  auto program = start({"--purge", "--yes", "--wait", "120"});
  const std::string waiting = piped_text("Čekam da drugi program otpusti klijenta Prvi.");
  bool waits = false;
  for (int lines = 0; lines < 100 && !waits; ++lines)
    waits = program->read_line().find(waiting) != std::string::npos;
  ASSERT_TRUE(waits) << "the run never waited for the first client's record";
  if (!program->interrupt()) {
    holder.send_line("release");
    GTEST_SKIP()
        << "no console control event reaches the child here (Wine 8 delivers none to a process whose "
           "output goes to a pipe: GenerateConsoleCtrlEvent fails, also after AttachConsole)";
  }
  const std::string output = program->read_all();
  EXPECT_EQ(program->wait(), 2) << output;
  holder.send_line("release");
  holder.wait();
  EXPECT_NE(output.find("Odustani"), std::string::npos) << output;
  EXPECT_NE(output.find(piped_text("prekinuto (Ctrl+C)")), std::string::npos) << output;
  EXPECT_EQ(read_client_table(),
            (std::vector<ClientInTable>{{1, "Prvi", true}, {2, "Đurđa Šimić"}, {3, "Treći", true}}));
  EXPECT_TRUE(tree.exists("DATA/NORELT/KL_001/spis.txt"));
  EXPECT_TRUE(tree.exists("DATA/NORELT/KL_003/spis.txt"));
  const std::string log = rt::cp1250_to_utf8(tree.read("Delvoka.log"));
  std::size_t at = 0;
  for (const char* line :
       {"Odustao od čekanja na zapis klijenta 1\t", "GRESKA! Klijent:1 Prvi NIJE pobrisan\t",
        "Brisanje je prekinuto (Ctrl+C); ostali označeni klijenti nisu obrađeni.\t",
        "Ukupno označeno:1 brisano:0\t", "End\t"}) {
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << " in order in\n" << log;
  }
  EXPECT_EQ(log.find("Klijent:3"), std::string::npos) << log;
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
  EXPECT_NE(output.find(piped_text("Čekam da drugi program otpusti klijenta Prvi.")), std::string::npos)
      << output;
  holder.send_line("release");
  holder.wait();
  const auto table = read_client_table();
  ASSERT_EQ(table.size(), 3u) << "the pack was refused while the holder had the table open";
  EXPECT_EQ(table[0], (ClientInTable{1, "Prvi", true}));
  EXPECT_TRUE(table[2].deleted);
  EXPECT_NE(tree.read("Delvoka.log").find(rt::utf8_to_cp1250("Odustao od čekanja na zapis klijenta 1")),
            std::string::npos);
}

// A toggle that waited for the record finds it deleted by the program that held it:
// nothing changes, the terminal says why, and the status is that of a toggle given up.
TEST_F(ConsoleFailureTest, AToggleWhoseRecordWasDeletedWhileItWaitedChangesNothing) {
  run({"--list"});  // the upgrade: the table cannot be replaced while another program has it open
  ChildProcess holder = change_after_holding(2, "delete");
  ASSERT_EQ(holder.read_line(), "locked");
  auto program = start({"--toggle", "2"});
  const std::string waiting = piped_text("Čekam da drugi program otpusti klijenta Đurđa Šimić.");
  bool waits = false;
  for (int lines = 0; lines < 100 && !waits; ++lines)
    waits = program->read_line().find(waiting) != std::string::npos;
  ASSERT_TRUE(waits) << "the toggle never waited for the record";
  holder.send_line("go");
  holder.wait();
  const std::string output = program->read_all();
  EXPECT_EQ(program->wait(), 4) << output;
  EXPECT_NE(output.find(piped_text("je obrisan ili je dobio drugi broj; oznaka nije promijenjena.")),
            std::string::npos)
      << output;
  EXPECT_EQ(read_client_table()[1], (ClientInTable{2, "Đurđa Šimić", false, true}));
}

TEST_F(ConsoleFailureTest, ArgumentsItDoesNotUnderstandAreRefused) {
  const std::string output = run({"--purge", "--now"}, 64);
  EXPECT_FALSE(tree.exists("DATA/klijenti.bck")) << "nothing ran";
}

}  // namespace

namespace {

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
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "  red  oznaka    broj  klijent",
                testing_support::piped_text("    1  [    ]       1  Ana^M^J    9  [ da ]      99  Lažni"),
                "    2  [    ]       2  Boris^[[2J^[[31mCrveni", "    3  [    ]       3  Tab^IZvono^GKraj^?",
                "  klijenata: 3"}));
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
