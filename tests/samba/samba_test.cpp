// The tool on the data tree of a real Samba server, with an SMB 3 client standing in for
// the suite's Windows programs: what crosses between the two (record locks, open files,
// oplock breaks, and the share modes the tool asks the server about), what does not
// (the tool's own share modes), and where the tool refuses to purge because it cannot
// see who has the files open.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "app/folder_removal.h"
#include "runtime/text/codepage.h"
#include "tests/app/tool_fixture.h"
#include "tests/samba/samba_server.h"

namespace {

using app_testing::ClientInTable;
using samba_testing::SambaServer;
using samba_testing::ServerSettings;
using testing_support::ChildProcess;

// The table with record 3 at byte 1,000,000,003, where every program of the suite locks it.
constexpr const char* record_3_lock = "1000000003 1";
constexpr const char* table = "DATA/klijenti.dbf";

// Holds the client table open exclusively, as the tool's pack does, until told.
CHILD_ROUTINE(hold_table_exclusively) {
  db::DBSELECTAREA(1);
  testing_support::tell_parent(db::DBUSEAREA(false, {}, args.at(0), std::nullopt, false) ? "held"
                                                                                         : "refused");
  testing_support::hear_parent();
  db::DBCLOSEALL();
  return 0;
}

class SambaTest : public app_testing::ToolTest {
 protected:
  std::string console = tree / "delvoka-console";
  std::unique_ptr<SambaServer> server;
  std::unique_ptr<samba_testing::SmbClient> client;

  std::string program_name() const override { return "samba-test-runner"; }

  void SetUp() override {
    const std::string missing = samba_testing::missing_for_samba();
    if (!missing.empty()) GTEST_SKIP() << missing;
    ToolTest::SetUp();
    make_module_folders();
    std::filesystem::copy_file(DELVOKA_CONSOLE, console);
    write_client_table({{1, "Prvi"}, {2, "Drugi", true}, {3, "Treći"}});
    tree.write("DATA/MORV/KL_002/spis.txt", "2");
    samba_testing::give_to_server_user(tree.path());
  }
  void TearDown() override {
    client.reset();
    server.reset();
    if (!IsSkipped()) ToolTest::TearDown();
  }

  void start_server(ServerSettings settings = {}) {
    server = std::make_unique<SambaServer>(tree.path(), settings);
    ASSERT_TRUE(server->running());
    client = server->connect();
  }

  // The console front end in the tree, as root or through a wrapper (another user, a
  // network mount) that takes the program and its arguments.
  std::unique_ptr<ChildProcess> start(std::vector<std::string> arguments,
                                      std::vector<std::string> wrapper = {}) {
    arguments.insert(arguments.begin(), console);
    arguments.insert(arguments.begin(), wrapper.begin(), wrapper.end());
    return std::make_unique<ChildProcess>(arguments, std::vector<std::pair<std::string, std::string>>{},
                                          tree.path());
  }
  std::string run(std::vector<std::string> arguments, int expected_status,
                  std::vector<std::string> wrapper = {}) {
    auto program = start(std::move(arguments), std::move(wrapper));
    std::string output = program->read_all();
    EXPECT_EQ(program->wait(), expected_status) << output;
    return output;
  }
  static bool says(const std::string& output, const std::string& text) {
    return output.find(text) != std::string::npos;
  }
  std::string log_in_utf8() const { return rt::cp1250_to_utf8(tree.read("Delvoka.log")); }
};

// The server's user, without any privilege; and the same with the two capabilities that
// let a program read other users' open files.
const std::vector<std::string> as_nobody{"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup",
                                         "--clear-groups", "--"};
const std::vector<std::string> as_nobody_who_may_look{"/usr/bin/setpriv",
                                                      "--reuid=nobody",
                                                      "--regid=nogroup",
                                                      "--clear-groups",
                                                      "--inh-caps=+sys_ptrace,+dac_read_search",
                                                      "--ambient-caps=+sys_ptrace,+dac_read_search",
                                                      "--"};

// Record locks: Samba takes a file lock for every SMB byte-range lock, so the two meet.

TEST_F(SambaTest, AnSmbClientsRecordLockMakesTheToggleWaitUntilItIsReleased) {
  start_server();
  ASSERT_EQ(client->command("open DATA/klijenti.dbf rw rw"), "open 0");
  ASSERT_EQ(client->command(std::string("lock 0 ") + record_3_lock), "ok");
  auto toggle = start({"--toggle", "3"});
  std::string line;
  do line = toggle->read_line();
  while (!line.empty() && !says(line, "Čekam da drugi program otpusti klijenta Treći."));
  ASSERT_FALSE(line.empty()) << "the toggle never waited for the SMB client's lock";
  EXPECT_EQ(client->command(std::string("unlock 0 ") + record_3_lock), "ok");
  EXPECT_EQ(toggle->wait(), 0);
  EXPECT_EQ(read_client_table()[2], (ClientInTable{3, "Treći", true}));
}

TEST_F(SambaTest, TheToolsRecordLockRefusesTheSmbClientsLock) {
  start_server();
  ChildProcess holder = hold_record_lock(3);
  ASSERT_EQ(holder.read_line(), "locked");
  ASSERT_EQ(client->command("open DATA/klijenti.dbf rw rw"), "open 0");
  EXPECT_EQ(client->command(std::string("lock 0 ") + record_3_lock), "error STATUS_LOCK_NOT_GRANTED");
  holder.send_line("release");
  EXPECT_EQ(holder.wait(), 0);
  EXPECT_EQ(client->command(std::string("lock 0 ") + record_3_lock), "ok");
}

// The limit that makes "posix locking = yes" a requirement of the data share.
TEST_F(SambaTest, WithoutPosixLockingNeitherSeesTheOthersRecordLock) {
  start_server({.posix_locking = false});
  ASSERT_EQ(client->command("open DATA/klijenti.dbf rw rw"), "open 0");
  ASSERT_EQ(client->command(std::string("lock 0 ") + record_3_lock), "ok");
  ChildProcess holder = hold_record_lock(3);
  EXPECT_EQ(holder.read_line(), "locked");
}

// Open files: smbd holds a descriptor for every SMB open, and the tool, as root, sees it.

TEST_F(SambaTest, ThePackIsRefusedWhileAnSmbClientHasTheTableOpen) {
  start_server();
  ASSERT_EQ(client->command("open DATA/klijenti.dbf rw rw"), "open 0");
  const std::string output = run({"--purge", "--yes"}, 2);
  EXPECT_TRUE(says(output, "Ne mogu otvoriti bazu klijenti.dbf za pakiranje.")) << output;
  const auto clients = read_client_table();
  ASSERT_EQ(clients.size(), 3u) << "packed under the SMB client's open";
  EXPECT_TRUE(clients[1].deleted);
  EXPECT_FALSE(tree.exists("DATA/MORV/KL_002"));
}

struct OpenInClientFolder {
  const char* name;
  const char* command;
  const char* kept;  // what the open keeps from being removed
};

class SambaOpenInClientFolderTest : public SambaTest,
                                    public ::testing::WithParamInterface<OpenInClientFolder> {};

TEST_P(SambaOpenInClientFolderTest, TheClientIsKept) {
  start_server();
  ASSERT_EQ(client->command(GetParam().command), "open 0");
  const std::string output = run({"--purge", "--yes"}, 2);
  EXPECT_TRUE(says(log_in_utf8(), "GRESKA! Klijent:2 Drugi NIJE pobrisan")) << log_in_utf8();
  EXPECT_TRUE(tree.exists(GetParam().kept));
  EXPECT_EQ(read_client_table()[1], (ClientInTable{2, "Drugi", true}));
}

INSTANTIATE_TEST_SUITE_P(
    Opens, SambaOpenInClientFolderTest,
    ::testing::Values(OpenInClientFolder{"AFileInIt", "open DATA/MORV/KL_002/spis.txt r rwd",
                                         "DATA/MORV/KL_002/spis.txt"},
                      OpenInClientFolder{"TheFolderItself", "folder DATA/MORV/KL_002", "DATA/MORV/KL_002"}),
    [](const auto& info) { return std::string(info.param.name); });

// Share modes: the server's clients keep theirs in Samba's own tables, which the tool
// asks before it opens the client table.

struct ClientSharing {
  const char* name;
  const char* command;
  bool refuses_the_tool;
  // Another open beside it, of another file: a folder made with GENERIC_ALL, which Samba
  // 4.17's JSON report cannot name, so that only its text report answers.
  bool folder_made_beside = false;
};

void PrintTo(const ClientSharing& sharing, std::ostream* out) { *out << sharing.name; }

class SambaSharingTest : public SambaTest, public ::testing::WithParamInterface<ClientSharing> {};

TEST_P(SambaSharingTest, TheToolsOpenFollowsTheSmbClientsShareMode) {
  start_server();
  ASSERT_EQ(client->command(GetParam().command), "open 0");
  if (GetParam().folder_made_beside) {
    ASSERT_EQ(client->command("newfolder DATA/MORV/KL_009"), "open 1");
  }
  if (GetParam().refuses_the_tool) {
    const std::string output = run({"--list"}, 1);
    EXPECT_TRUE(says(output, "Ne mogu otvoriti bazu klijenti.dbf")) << output;
    EXPECT_FALSE(says(output, "klijenata:")) << output;
  } else {
    EXPECT_TRUE(says(run({"--list"}, 0), "klijenata: 3"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Opens, SambaSharingTest,
    ::testing::Values(
        ClientSharing{"NoSharing", "open DATA/klijenti.dbf rw -", true},
        ClientSharing{"OthersMayOnlyRead", "open DATA/klijenti.dbf r r", true},
        ClientSharing{"OthersMayReadAndWrite", "open DATA/klijenti.dbf rw rw", false},
        ClientSharing{"ReadingOnlyAndSharingAll", "open DATA/klijenti.dbf r rwd", false},
        ClientSharing{"NoSharingBesideAFolderMade", "open DATA/klijenti.dbf rw -", true, true},
        ClientSharing{"OthersMayOnlyReadBesideAFolderMade", "open DATA/klijenti.dbf r r", true, true},
        ClientSharing{"OthersMayReadAndWriteBesideAFolderMade", "open DATA/klijenti.dbf rw rw", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A no-sharing holder beside a folder made: the purge run never starts, as without it.
TEST_F(SambaTest, APurgeBesideANoSharingHolderAndAFolderMadeChangesNothing) {
  start_server();
  ASSERT_EQ(client->command("open DATA/klijenti.dbf rw -"), "open 0");
  ASSERT_EQ(client->command("newfolder DATA/MORV/KL_009"), "open 1");
  const std::string output = run({"--purge", "--yes"}, 1);
  EXPECT_TRUE(says(output, "Ne mogu otvoriti bazu klijenti.dbf")) << output;
  EXPECT_EQ(tree.read("DATA/MORV/KL_002/spis.txt"), "2");
  EXPECT_EQ(read_client_table()[1], (ClientInTable{2, "Drugi", true}));
}

// A status tool that fails outright, bound over /usr/bin/smbstatus in a mount namespace
// of the tool's own: no answer, while an SMB client holds the table.
class SambaStatusFailsTest : public SambaTest {
 protected:
  testing_support::TempDir tools;
  std::vector<std::string> failing_status;

  void SetUp() override {
    SambaTest::SetUp();
    if (IsSkipped()) return;
    tools.write("smbstatus", "#!/bin/sh\nexit 1\n");
    ASSERT_EQ(chmod((tools / "smbstatus").c_str(), 0755), 0);
    failing_status = {"/usr/bin/unshare",
                      "--mount",
                      "--propagation",
                      "private",
                      "/bin/sh",
                      "-c",
                      "mount --bind \"$0\" /usr/bin/smbstatus && exec \"$@\"",
                      tools / "smbstatus"};
  }
};

const std::string status_unknown =
    "Ne mogu pitati Sambu koji SMB klijenti drže bazu otvorenom (smbstatus, greška 31)";

TEST_F(SambaStatusFailsTest, ListingAndTogglingGoOn) {
  start_server();
  ASSERT_EQ(client->command("open DATA/klijenti.dbf rw rw"), "open 0");
  EXPECT_TRUE(says(run({"--toggle", "1", "--list"}, 0, failing_status), "[ da ]       1  Prvi"));
  EXPECT_TRUE(says(log_in_utf8(), status_unknown + "; njihov način dijeljenja se ne provjerava."))
      << log_in_utf8();
}

TEST_F(SambaStatusFailsTest, ThePurgeAndThePackAreRefused) {
  write_client_table({{1, "Prvi"}, {2, "Drugi", true}, {3, "Treći"}, {4, "Četvrti", false, true}});
  samba_testing::give_to_server_user(tree.path());
  start_server();
  ASSERT_EQ(client->command("open DATA/klijenti.dbf rw rw"), "open 0");
  const std::string output = run({"--purge", "--yes"}, 2, failing_status);
  const std::string refusal = status_unknown + ", pa ne smijem brisati ni pakirati.";
  EXPECT_TRUE(says(output, refusal)) << output;
  EXPECT_FALSE(says(output, "Nastaviti s brisanjem?")) << output;
  EXPECT_TRUE(says(log_in_utf8(), refusal)) << log_in_utf8();
  EXPECT_EQ(tree.read("DATA/MORV/KL_002/spis.txt"), "2");
  EXPECT_EQ(read_client_table(),
            (std::vector<ClientInTable>{
                {1, "Prvi"}, {2, "Drugi", true}, {3, "Treći"}, {4, "Četvrti", false, true}}));
}

TEST_F(SambaStatusFailsTest, TheUpgradeIsRefusedBeforeItCopiesAnything) {
  write_client_table({{1, "Prvi"}, {2, "Drugi"}}, false);
  samba_testing::give_to_server_user(tree.path());
  const std::string old_table = tree.read("DATA/klijenti.dbf");
  start_server();
  ASSERT_EQ(client->command("open DATA/klijenti.dbf rw rw"), "open 0");
  const std::string output = run({"--list"}, 1, failing_status);
  EXPECT_TRUE(says(output, status_unknown + ", pa bazu ne otvaram isključivo (pakiranje, nadogradnja)."))
      << output;
  EXPECT_TRUE(says(output, "Ne mogu otvoriti bazu klijenti.dbf")) << output;
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), old_table);
  EXPECT_FALSE(tree.exists("DATA/klijenti.bck"));
}

TEST_F(SambaTest, AServerThatCannotBeAskedIsLoggedOnceAndTheToolGoesOn) {
  start_server();
  // A configuration others may change is never handed to the status tool.
  ASSERT_EQ(chmod(server->configuration().c_str(), 0664), 0);
  ASSERT_EQ(client->command("open DATA/klijenti.dbf rw -"), "open 0");
  EXPECT_TRUE(says(run({"--list"}, 0), "klijenata: 3"));
  const std::string log = log_in_utf8();
  const std::string told = "Ne mogu pitati Sambu koji SMB klijenti drže bazu otvorenom (smbstatus, greška 5)";
  ASSERT_NE(log.find(told), std::string::npos) << log;
  EXPECT_EQ(log.find(told, log.find(told) + 1), std::string::npos) << "said more than once: " << log;
}

// The limit the other way: the tool's share modes never reach the server's clients.
TEST_F(SambaTest, SmbClientsAreNotKeptOutWhileTheToolHoldsTheTableExclusively) {
  start_server();
  ChildProcess holder(testing_support::child_command("hold_table_exclusively", {tree / table}));
  ASSERT_EQ(holder.read_line(), "held");
  EXPECT_EQ(client->command("open DATA/klijenti.dbf rw -"), "open 0");
}

// Kernel oplocks: the tool's open waits while the server breaks its client's oplock.
TEST_F(SambaTest, UnderKernelOplocksThePurgeWaitsForTheBreak) {
  start_server({.kernel_oplocks = true});
  ASSERT_EQ(client->command("open DATA/klijenti.dbf rw rw batch"), "open 0");
  client->send("break");
  const std::string output = run({"--purge", "--yes"}, 2);
  EXPECT_EQ(client->answer().rfind("break ", 0), 0u);
  EXPECT_TRUE(says(output, "Završeno.")) << output;
  EXPECT_FALSE(tree.exists("DATA/MORV/KL_002"));
  EXPECT_TRUE(read_client_table()[1].deleted);
  // The client keeps its table open after the break, so the pack waits for another run.
  EXPECT_TRUE(says(output, "Ne mogu otvoriti bazu klijenti.dbf za pakiranje.")) << output;
}

// A Linux workstation with the data tree on an SMB mount sees only its own processes,
// and its share byte reaches no Windows client: it lists and toggles, but leaves the
// purge to the server or the Windows build.
TEST_F(SambaTest, OnAnSmbMountTheToolListsAndTogglesButRefusesThePurge) {
  if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no FUSE on this machine";
  start_server();
  testing_support::TempDir workstation;
  const std::vector<std::string> on_mount{"/usr/bin/setpriv",
                                          "--pdeathsig",
                                          "KILL",
                                          "/usr/bin/unshare",
                                          "--mount-proc",
                                          "--pid",
                                          "--fork",
                                          "--kill-child",
                                          "/bin/sh",
                                          ON_SMB_MOUNT,
                                          std::to_string(server->port()),
                                          SambaServer::password,
                                          workstation.path()};
  EXPECT_TRUE(says(run({"--toggle", "1", "--list"}, 0, on_mount), "[ da ]       1  Prvi"));
  const std::string output = run({"--purge", "--yes"}, 2, on_mount);
  EXPECT_TRUE(says(output, "Podaci su na mrežnom disku")) << output;
  EXPECT_TRUE(says(output, "na poslužitelju na kojem su podaci ili Windows inačicom programa")) << output;
  EXPECT_TRUE(says(log_in_utf8(), "Podaci su na mrežnom disku")) << log_in_utf8();
  EXPECT_EQ(tree.read("DATA/MORV/KL_002/spis.txt"), "2");
  EXPECT_EQ(read_client_table().size(), 3u);
}

// Who the tool runs as: a user who cannot read smbd's open files may list and toggle,
// but never purge.

TEST_F(SambaTest, AsAUserWhoCannotSeeSmbdsOpenFilesThePurgeIsRefused) {
  start_server();
  EXPECT_TRUE(says(run({"--toggle", "1", "--list"}, 0, as_nobody), "[ da ]       1  Prvi"));
  const std::string output = run({"--purge", "--yes"}, 2, as_nobody);
  const std::string refusal = "Ne vidim koje datoteke drugi programi (npr. Samba) drže otvorene";
  EXPECT_TRUE(says(output, refusal)) << output;
  EXPECT_TRUE(says(output, "CAP_SYS_PTRACE")) << output;
  EXPECT_FALSE(says(output, "Nastaviti s brisanjem?")) << output;
  EXPECT_TRUE(says(log_in_utf8(), refusal)) << log_in_utf8();
  EXPECT_EQ(tree.read("DATA/MORV/KL_002/spis.txt"), "2");
  EXPECT_EQ(read_client_table().size(), 3u);
}

TEST_F(SambaTest, WithTheCapabilitiesAnUnprivilegedToolSeesSmbdsOpenFiles) {
  start_server();
  ASSERT_EQ(client->command("open DATA/MORV/KL_002/spis.txt r rwd"), "open 0");
  const std::string output = run({"--purge", "--yes"}, 2, as_nobody_who_may_look);
  EXPECT_TRUE(says(output, "Završeno.")) << output;
  EXPECT_TRUE(says(log_in_utf8(), "GRESKA! Klijent:2 Drugi NIJE pobrisan")) << log_in_utf8();
  EXPECT_EQ(tree.read("DATA/MORV/KL_002/spis.txt"), "2");
}

// Another file system mounted in a client folder, in a mount namespace of the console's
// own: the removal never enters it, and the client, whose folders are looked through
// for such a folder before any of them goes, loses nothing; what is mounted keeps
// everything. Each case mounts in the namespace before the console runs there, and
// prints what the mount holds after.
struct MountInClientFolder {
  const char* name;
  const char* mount_point;  // in client 2's folder
  const char* mount;        // shell commands run in the tree before the console
  const char* shown_after;  // a shell command whose output shows the mount kept its files
  const char* kept;         // what that output must hold
};

class MountInClientFolderTest : public SambaTest, public ::testing::WithParamInterface<MountInClientFolder> {
 protected:
  void SetUp() override {
    SambaTest::SetUp();
    if (!IsSkipped()) tree.write("DATA/TUMBRELA/KL_002/knjiga.txt", "2");
  }
  // Client 2 keeps every folder, its record and its mark; the log names the mount point.
  void expect_client_2_kept(const std::string& mount_point) {
    std::string spelled = mount_point;
    std::replace(spelled.begin(), spelled.end(), '/', '\\');
    EXPECT_TRUE(
        says(log_in_utf8(), "Klijent:2 Drugi ostaje netaknut: " + tree.path() + "\\" + spelled + " - "))
        << log_in_utf8();
    EXPECT_TRUE(says(log_in_utf8(), "GRESKA! Klijent:2 Drugi NIJE pobrisan")) << log_in_utf8();
    EXPECT_EQ(tree.read("DATA/TUMBRELA/KL_002/knjiga.txt"), "2");
    EXPECT_EQ(tree.read("DATA/MORV/KL_002/spis.txt"), "2");
    EXPECT_EQ(read_client_table()[1], (ClientInTable{2, "Drugi", true}));
  }
};

TEST_P(MountInClientFolderTest, IsNeverEnteredAndTheClientLosesNothing) {
  const MountInClientFolder& mount = GetParam();
  tree.write("outside/glavna.txt", "izvan-stabla");
  tree.make_dirs(mount.mount_point);
  const std::string script = std::string("set -e; ") + mount.mount + "; status=0; \"$@\" || status=$?; " +
                             mount.shown_after + " || true; exit $status";
  const std::string output = run(
      {"--purge", "--yes"}, 2,
      {"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", script, "in-namespace"});
  EXPECT_TRUE(says(output, mount.kept)) << output;
  EXPECT_EQ(tree.read("outside/glavna.txt"), "izvan-stabla");
  expect_client_2_kept(mount.mount_point);
}

INSTANTIATE_TEST_SUITE_P(Mounts, MountInClientFolderTest,
                         ::testing::Values(
                             // On the tree's own file system: only the mount tells it apart, not the device.
                             MountInClientFolder{"AnOutsideFolderBoundIn", "DATA/MORV/KL_002/arhiva",
                                                 "mount --bind outside DATA/MORV/KL_002/arhiva",
                                                 "cat DATA/MORV/KL_002/arhiva/glavna.txt", "izvan-stabla"},
                             MountInClientFolder{"ATmpfs", "DATA/FIZO/KL_002/ram",
                                                 "mount -t tmpfs delvoka-ram DATA/FIZO/KL_002/ram; "
                                                 "echo u-memoriji >DATA/FIZO/KL_002/ram/radno.txt",
                                                 "cat DATA/FIZO/KL_002/ram/radno.txt", "u-memoriji"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The network of the test's own server mounted inside a client folder: the server's
// files stay.
TEST_F(MountInClientFolderTest, AnSmbShareMountedInItKeepsItsFilesOnTheServer) {
  if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no FUSE on this machine";
  testing_support::TempDir share, workstation;
  share.write("DATA/spis.txt", "na poslužitelju");
  samba_testing::give_to_server_user(share.path());
  server = std::make_unique<SambaServer>(share.path());
  ASSERT_TRUE(server->running());
  tree.make_dirs("DATA/MORV/KL_002/mreza");
  run({"--purge", "--yes"}, 2,
      {"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", SMB_SHARE_IN_FOLDER,
       std::to_string(server->port()), SambaServer::password, workstation.path(),
       tree / "DATA/MORV/KL_002/mreza"});
  EXPECT_EQ(share.read("DATA/spis.txt"), "na poslužitelju");
  expect_client_2_kept("DATA/MORV/KL_002/mreza");
}

// A console in a process namespace of its own sees only the processes started there: a
// program outside holding a client's file is never seen, so the purge run is refused.
TEST_F(SambaTest, InAProcessNamespaceOfItsOwnThePurgeIsRefused) {
  ChildProcess holder({PLAIN_PROBE, "hold", tree / "DATA/MORV/KL_002/spis.txt"});
  ASSERT_EQ(holder.read_line(), "ready");
  const std::string output =
      run({"--purge", "--yes"}, 2, {"/usr/bin/unshare", "--pid", "--fork", "--mount-proc", "--kill-child"});
  const std::string refusal = "Program radi u zasebnom prostoru procesa";
  EXPECT_TRUE(says(output, refusal)) << output;
  EXPECT_FALSE(says(output, "Nastaviti s brisanjem?")) << output;
  EXPECT_TRUE(says(log_in_utf8(), refusal)) << log_in_utf8();
  EXPECT_EQ(tree.read("DATA/MORV/KL_002/spis.txt"), "2");
  EXPECT_EQ(read_client_table().size(), 3u);
}

}  // namespace
