// Purge runs on hostile data trees: links out of the tree, FIFOs and sockets, entries
// without permissions, names no path of the system can spell, names with invalid UTF-8
// and control bytes, nesting deeper than a thousand levels, and client tables that are
// cut short or damaged. Each case ends in a clear outcome in the activity log or the
// fatal error report, and nothing outside the client folders changes.
//
// These tests run as root in CI and as a normal user on a developer's machine. Root
// ignores permission bits, except where the operating-system layer itself refuses: an
// entry without any write bit is read-only to everyone. Where root and a user see a
// case differently, the case says what each must see.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "app/main_window.h"
#include "runtime/text/codepage.h"
#include "tests/app/tool_fixture.h"

namespace {

namespace main_window = delvoka::main_window;

using app_testing::ClientInTable;
using app_testing::ToolTest;

bool running_as_root() { return geteuid() == 0; }

// Where a case lays out its hostile entries: client 1's folder in NORELT.
struct Where {
  const testing_support::TempDir& tree;
  std::string spelled_folder;  // the folder as the tool spells it
  std::string hostile(const std::string& relative = "") const {
    return tree / ("DATA/NORELT/KL_001" + (relative.empty() ? "" : "/" + relative));
  }
  std::string spelled(const std::string& relative = "") const {
    return spelled_folder + (relative.empty() ? "" : "\\" + relative);
  }
};

class HostileTreeTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    make_module_folders();
    tree.write("outside/knjige/glavna.txt", "outside the tree");
    tree.write("DATA/FIZO/postavke.ini", "[postavke]");
    tree.write("DATA/NORELT/KL_003/ostaje.txt", "client 3 is not marked");
  }
  // Client 1 (the hostile one) and client 2 marked, client 3 not.
  void write_clients() { write_client_table({{1, "Prvi", true}, {2, "Drugi", true}, {3, "Treci"}}); }
  void purge() {
    boxes.queue_answer(true);
    operator_script = [](ui::memory::Operator& window) { window.click(main_window::purge_button); };
    run_tool();
  }
  Where where() const { return {tree, client_path("NORELT", "KL_001")}; }
  std::string spelled(const std::string& relative = "") const { return where().spelled(relative); }
  bool log_has(const std::string& line) const {
    for (const std::string& logged : activity_lines())
      if (logged == stamped(line)) return true;
    return false;
  }
  // What must hold whatever the case: client 2 purged, client 3 and everything outside
  // the client folders untouched, every log line one event.
  void expect_nothing_else_touched() {
    EXPECT_FALSE(tree.exists("DATA/NORELT/KL_002"));
    EXPECT_EQ(tree.read("DATA/NORELT/KL_003/ostaje.txt"), "client 3 is not marked");
    EXPECT_EQ(tree.read("outside/knjige/glavna.txt"), "outside the tree");
    EXPECT_EQ(tree.read("DATA/FIZO/postavke.ini"), "[postavke]");
    for (const std::string& line : activity_lines()) {
      EXPECT_EQ(line.find('\r'), std::string::npos) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
  }
  // Client 1 keeps its folder whole (nothing of it is even tried), its record and its
  // mark; the log names the entry that keeps it and why.
  void expect_client_1_kept(const std::string& entry_and_reason) {
    EXPECT_TRUE(log_has(rt::utf8_to_cp1250("Klijent:1 Prvi ostaje netaknut: " + entry_and_reason)))
        << rt::cp1250_to_utf8(tree.read("Delvoka.log"));
    EXPECT_FALSE(log_has(rt::utf8_to_cp1250("Počinjem brisati klijenta:1 Prvi")));
    EXPECT_TRUE(log_has("GRESKA! Klijent:1 Prvi NIJE pobrisan"));
    EXPECT_TRUE(tree.exists("DATA/NORELT/KL_001"));
    EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi", true}, {3, "Treci"}}));
  }
  void expect_client_1_purged() {
    EXPECT_FALSE(tree.exists("DATA/NORELT/KL_001")) << rt::cp1250_to_utf8(tree.read("Delvoka.log"));
    EXPECT_TRUE(log_has("Klijent:1 Prvi je pobrisan"));
    EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{3, "Treci"}}));
  }
};

struct HostileCase {
  const char* name;
  std::function<void(const Where&)> lay_out;
  bool purged;                                    // as this user (root or not)
  std::function<std::string(const Where&)> line;  // the entry that keeps client 1, and why
};

class HostileEntryTest : public HostileTreeTest, public ::testing::WithParamInterface<HostileCase> {};

void make_fifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); }

// A bound socket file; the descriptor is closed again, the file stays.
void make_socket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

// `levels` folders named `name`, one inside the other, below `top`, with a file at the
// bottom; made one level at a time, as no single path reaches the bottom.
void nest(const std::string& top, const std::string& name, int levels) {
  mkdir(top.c_str(), 0777);
  int folder = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; level < levels && folder >= 0; ++level) {
    mkdirat(folder, name.c_str(), 0777);
    const int inner = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(folder);
    folder = inner;
  }
  ASSERT_GE(folder, 0);
  const int file = openat(folder, "dno.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  close(file);
  close(folder);
}

const HostileCase hostile_cases[] = {
    {"LinksToFoldersAndFilesOutsideTheTree",
     [](const Where& t) {
       t.tree.write("DATA/NORELT/KL_001/spis.txt", "1");
       t.tree.make_dirs("DATA/NORELT/KL_001/unutra");
       symlink((t.tree / "outside/knjige").c_str(), t.hostile("veza").c_str());
       symlink((t.tree / "outside/knjige").c_str(), t.hostile("unutra/veza").c_str());
       symlink((t.tree / "outside/knjige/glavna.txt").c_str(), t.hostile("datoteka").c_str());
       symlink((t.tree / "nowhere").c_str(), t.hostile("slijepa").c_str());
     },
     true, nullptr},
    {"AFifoFailsSafely",
     [](const Where& t) {
       t.tree.write("DATA/NORELT/KL_001/spis.txt", "1");
       make_fifo(t.hostile("cijev"));
     },
     false, [](const Where& t) { return t.spelled("cijev") + " - posebna datoteka"; }},
    {"ASocketFailsSafely",
     [](const Where& t) {
       t.tree.make_dirs("DATA/NORELT/KL_001/a");
       make_socket(t.hostile("a/uticnica"));
     },
     false, [](const Where& t) { return t.spelled("a\\uticnica") + " - posebna datoteka"; }},
    {"AFileWithoutWritePermission",
     [](const Where& t) {
       t.tree.write("DATA/NORELT/KL_001/zakljucano.txt", "1");
       chmod(t.hostile("zakljucano.txt").c_str(), 0444);
     },
     false, [](const Where& t) { return t.spelled("zakljucano.txt") + " - samo za čitanje"; }},
    {"AFolderWithoutAnyPermission",
     [](const Where& t) {
       t.tree.write("DATA/NORELT/KL_001/zatvoreno/spis.txt", "1");
       chmod(t.hostile("zatvoreno").c_str(), 0);
     },
     false, [](const Where& t) { return t.spelled("zatvoreno") + " - samo za čitanje"; }},
    // Root reads a folder without read permission; a user cannot list it and the
    // folder, not empty, stays.
    {"AFolderWithoutReadPermission",
     [](const Where& t) {
       t.tree.write("DATA/NORELT/KL_001/necitljivo/spis.txt", "1");
       chmod(t.hostile("necitljivo").c_str(), 0300);
     },
     running_as_root(), [](const Where& t) { return t.spelled("necitljivo") + " - nije čitljiva"; }},
    // Without execute permission a user reaches no entry inside; root does.
    {"AFolderWithoutExecutePermission",
     [](const Where& t) {
       t.tree.write("DATA/NORELT/KL_001/neprohodno/spis.txt", "1");
       chmod(t.hostile("neprohodno").c_str(), 0600);
     },
     running_as_root(), [](const Where& t) { return t.spelled("neprohodno") + " - nije čitljiva"; }},
    {"ANameWithABackslashIsNeverListed",
     [](const Where& t) { t.tree.write("DATA/NORELT/KL_001/a\\b.txt", "1"); }, false,
     [](const Where& t) { return t.spelled("a\\b.txt") + " - posebna datoteka"; }},
    {"NamesWithInvalidUtf8AndControlBytes",
     [](const Where& t) {
       for (const char* name : {"\xff\xfe.txt", "tab\there", "\x01\x02\x7f", "nova\nlinija", "\xc3\x28"})
         t.tree.write(std::string("DATA/NORELT/KL_001/") + name, "1");
       t.tree.write("DATA/NORELT/KL_001/\x9a\xe8/\r\n", "1");
     },
     true, nullptr},
    // A file name cannot forge a line of the log: its CR LF is written as ^M^J.
    {"AFailingNameWithCrLfStaysOnOneLogLine",
     [](const Where& t) {
       t.tree.write("DATA/NORELT/KL_001/x\r\n05.03.15 14:07:09 : Klijent:3 Treci je pobrisan", "1");
       chmod(t.hostile("x\r\n05.03.15 14:07:09 : Klijent:3 Treci je pobrisan").c_str(), 0444);
     },
     false,
     [](const Where& t) {
       return t.spelled("x^M^J05.03.15 14:07:09 : Klijent:3 Treci je pobrisan") + " - samo za čitanje";
     }},
    {"NestingDeeperThanAThousandLevels", [](const Where& t) { nest(t.hostile(), "d", 1100); }, true, nullptr},
    // Deeper than a path can name: every folder is reached through its parent's open
    // folder, never by its path, so the whole tree goes.
    {"NestingBeyondTheLongestPath", [](const Where& t) { nest(t.hostile(), "dubina_12", 600); }, true,
     nullptr},
};

TEST_P(HostileEntryTest, EndsWithAClearOutcome) {
  write_clients();
  tree.write("DATA/NORELT/KL_002/spis.txt", "2");
  GetParam().lay_out(where());
  purge();
  if (GetParam().purged)
    expect_client_1_purged();
  else
    expect_client_1_kept(GetParam().line(where()));
  expect_nothing_else_touched();
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileEntryTest, ::testing::ValuesIn(hostile_cases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

TEST_F(HostileTreeTest, AClientNameWithCrLfFromTheTableCannotForgeLogLines) {
  write_client_table({{1, "X\r\n05.03.15 14:07:09 : End", true}, {3, "Treci"}});
  purge();
  EXPECT_TRUE(log_has("Klijent:1 X^M^J05.03.15 14:07:09 : End je pobrisan")) << tree.read("Delvoka.log");
  const std::vector<std::string> lines = activity_lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), stamped("End")), 1);
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{3, "Treci"}}));
  expect_nothing_else_touched();
}

TEST_F(HostileTreeTest, ATableCutInTheMiddleOfARecordShowsItsWholeRecords) {
  write_clients();
  const std::string whole = tree.read("DATA/klijenti.dbf");
  tree.write("DATA/klijenti.dbf", whole.substr(0, whole.size() - 1 - 100));  // record 3 cut short
  std::vector<std::string> shown;
  operator_script = [&](ui::memory::Operator&) { shown = grid_rows(); };
  run_tool();
  EXPECT_EQ(shown, (std::vector<std::string>{"1|Prvi|1", "1|Drugi|2"}));
  EXPECT_TRUE(box_texts().empty());
}

struct DamagedHeader {
  const char* name;
  std::size_t offset;
  std::string bytes;
};

class DamagedHeaderTest : public HostileTreeTest, public ::testing::WithParamInterface<DamagedHeader> {};

const DamagedHeader damaged_headers[] = {
    {"UnknownVersion", 0, "\x04"},
    {"HeaderShorterThanItsOwnBytes", 8, std::string("\x10\x00", 2)},
    {"FieldWithAnUnknownType", 32 + 11, "X"},
    {"HeaderLongerThanTheFile", 8, std::string("\xff\xff", 2)},
};

TEST_P(DamagedHeaderTest, EndsInTheFatalErrorReportAndChangesNothing) {
  write_clients();
  std::string bytes = tree.read("DATA/klijenti.dbf");
  bytes.replace(GetParam().offset, GetParam().bytes.size(), GetParam().bytes);
  tree.write("DATA/klijenti.dbf", bytes);
  tree.write("DATA/NORELT/KL_001/spis.txt", "1");
  try {
    run_tool();
    ADD_FAILURE() << "no fatal error report";
  } catch (const app_testing::FatalReport& report) {
    EXPECT_EQ(report.gencode, 32);
    EXPECT_EQ(report.subcode, 1012);
  }
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), bytes);
  EXPECT_TRUE(tree.exists("DATA/NORELT/KL_001/spis.txt"));
  EXPECT_FALSE(tree.exists("DATA/klijenti.bck"));
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedHeaderTest, ::testing::ValuesIn(damaged_headers),
                         [](const ::testing::TestParamInfo<DamagedHeader>& info) { return info.param.name; });

}  // namespace

// Works in the folder it was started in until the parent says it is done.
CHILD_ROUTINE(work_in_client_folder) {
  testing_support::tell_parent("ready");
  testing_support::hear_parent();
  return 0;
}

namespace {

// A client folder another program works in (its current directory, as a shell or a
// file server's session keeps it) is in use: the client keeps its folder and its record
// until that program has left, and the next run purges it.
TEST_F(HostileTreeTest, AClientFolderAnotherProgramWorksInKeepsTheClient) {
  write_clients();
  tree.write("DATA/NORELT/KL_001/spis.txt", "1");
  tree.write("DATA/NORELT/KL_002/spis.txt", "2");
  {
    testing_support::ChildProcess worker(testing_support::child_command("work_in_client_folder"), {},
                                         tree / "DATA/NORELT/KL_001");
    ASSERT_EQ(worker.read_line(), "ready");
    purge();
    EXPECT_TRUE(tree.exists("DATA/NORELT/KL_001"));
    expect_client_1_kept(spelled() + " - otvorena u drugom programu");
    expect_nothing_else_touched();
  }
  purge();
  expect_client_1_purged();
}

}  // namespace
