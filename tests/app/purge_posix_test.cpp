// The purge run where the activity log cannot take its lines, as only a POSIX tree can
// arrange it: a link planted in the log's place, permission bits, a file size limit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include "app/main_window.h"
#include "app/purge.h"
#include "runtime/text/codepage.h"
#include "tests/app/purge_fixture.h"

using app_testing::ChangingBoxes;
using app_testing::PurgeTest;

namespace {

namespace main_window = delvoka::main_window;

// A limit on the size of the files this process writes, as a full disk sets one: a
// write that crosses it stores only the bytes below it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previous_handler_)(int) = SIG_DFL;
};

struct UnwritableLog {
  const char* name;
  void (*plant)(const testing_support::TempDir& tree);
  bool disk_full = false;  // the log can grow by a few bytes only
};

void PrintTo(const UnwritableLog& log, std::ostream* out) { *out << log.name; }

class UnwritableLogTest : public PurgeTest, public ::testing::WithParamInterface<UnwritableLog> {};

TEST_P(UnwritableLogTest, NothingIsRemovedWithoutATrail) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi"}});
  tree.write("DATA/TUMBRELA/KL_001/knjiga.txt", "client 1");
  tree.write("DATA/BELTIX/KL_000/predlozak.txt", "template");
  GetParam().plant(tree);
  const std::string table = tree.read("DATA/klijenti.dbf");
  boxes.queue_answer(true);  // would start the run, were the question asked
  operator_script = [this](ui::memory::Operator& window) {
    std::optional<FileSizeLimit> limit;
    if (GetParam().disk_full) limit.emplace(tree.read("Delvoka.log").size() + 10);
    window.click(main_window::purge_button);
    limit.reset();
    rows_after = grid_rows();
  };
  run_tool();
  EXPECT_EQ(box_texts(),
            std::vector<std::string>{"Ne mogu pisati u dnevnik Delvoka.log. Brisanje nije pokrenuto."});
  EXPECT_EQ(boxes.pending_answers(), 1u) << "the purge's question was not asked";
  EXPECT_EQ(tree.read("DATA/TUMBRELA/KL_001/knjiga.txt"), "client 1");
  EXPECT_EQ(tree.read("DATA/BELTIX/KL_000/predlozak.txt"), "template");
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), table);
  EXPECT_EQ(rows_after, (std::vector<std::string>{"1|Prvi|1", "0|Drugi|2"}));
}

INSTANTIATE_TEST_SUITE_P(Causes, UnwritableLogTest,
                         ::testing::Values(UnwritableLog{"ALinkPlantedInItsPlace",
                                                         [](const testing_support::TempDir& tree) {
                                                           tree.write("elsewhere/notes.txt", "notes\n");
                                                           ASSERT_EQ(
                                                               symlink((tree / "elsewhere/notes.txt").c_str(),
                                                                       (tree / "Delvoka.log").c_str()),
                                                               0);
                                                         }},
                                           UnwritableLog{"NoRightToWriteIt",
                                                         [](const testing_support::TempDir& tree) {
                                                           tree.write("Delvoka.log", "older lines\r\n");
                                                           chmod((tree / "Delvoka.log").c_str(), 0444);
                                                         }},
                                           UnwritableLog{"AFolderInItsPlace",
                                                         [](const testing_support::TempDir& tree) {
                                                           tree.make_dirs("Delvoka.log");
                                                         }},
                                           UnwritableLog{"AFullDisk",
                                                         [](const testing_support::TempDir& tree) {
                                                           tree.write("Delvoka.log",
                                                                      std::string(4000, 'x') + "\r\n");
                                                         },
                                                         true}),
                         [](const ::testing::TestParamInfo<UnwritableLog>& info) { return info.param.name; });

}  // namespace

namespace {

void rename_or_fail(const std::string& from, const std::string& to) {
  ASSERT_EQ(std::rename(from.c_str(), to.c_str()), 0) << from << " -> " << to;
}

// What takes the place of the tree, or of the table, while the question is open.
struct Swap {
  const char* name;
  void (*change)(const testing_support::TempDir& tree);
  const char* refusal;    // the start of the text, in UTF-8
  const char* own_table;  // where the table the tool had open is afterwards
};

void PrintTo(const Swap& swap, std::ostream* out) { *out << swap.name; }

class SwappedTreeTest : public PurgeTest, public ::testing::WithParamInterface<Swap> {};

// Files of this name anywhere in the tree.
std::size_t files_named(const testing_support::TempDir& tree, const std::string& name) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.path()))
    count += entry.path().filename() == name ? 1 : 0;
  return count;
}

// The question may wait for minutes. The folders the run removes must be those of the
// tree whose table the tool has open, and the table there must still be that table:
// otherwise the run stops before anything goes, in either tree.
TEST_P(SwappedTreeTest, TheRunStopsBeforeAnythingGoes) {
  write_client_table({{5, "Peti", true}, {6, "Šesti"}});
  tree.write("DATA/klijenti.kopija", tree.read("DATA/klijenti.dbf"));
  tree.write("druga/DATA/klijenti.dbf", tree.read("DATA/klijenti.dbf"));
  // A second name for the table the tool opens, to read it by once it lost its own.
  ASSERT_EQ(link((tree / "DATA/klijenti.dbf").c_str(), (tree / "DATA/klijenti.tvoja").c_str()), 0);
  for (const char* top : {"DATA/", "druga/DATA/"}) {
    for (const char* module : {"TUMBRELA", "MORV", "BELTIX"}) {
      tree.write(std::string(top) + module + "/KL_005/spis.txt", top);
      tree.write(std::string(top) + module + "/KL_000/predlozak.txt", top);
    }
  }
  ChangingBoxes changing(boxes, [this] { GetParam().change(tree); });
  ui::ScopedBoxResponder use(changing);
  boxes.queue_answer(true);
  purge();
  const auto lines = activity_lines();
  ASSERT_EQ(lines.size(), header().size() + 1) << "the header and the reason";
  EXPECT_EQ(rt::cp1250_to_utf8(lines.back()).rfind(stamped(GetParam().refusal), 0), 0u) << lines.back();
  const auto shown = box_texts();
  EXPECT_NE(
      std::find(shown.begin(), shown.end(), rt::cp1250_to_utf8(lines.back().substr(stamped("").size()))),
      shown.end());
  EXPECT_EQ(files_named(tree, "spis.txt"), 6u) << "client 5's files in both trees";
  EXPECT_EQ(files_named(tree, "predlozak.txt"), 6u) << "the KL_000 files of both trees";
  EXPECT_EQ(rows_after, (std::vector<std::string>{"1|Peti|5", "0|Šesti|6"}));
  db::DBSELECTAREA(9);
  ASSERT_TRUE(db::DBUSEAREA(false, {}, tree / GetParam().own_table, std::string("OWN"), true, true));
  db::DBGOTO(1);
  EXPECT_FALSE(db::DELETED()) << "marked client 5 in the table the tool had open";
  db::DBCLOSEAREA();
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, SwappedTreeTest,
    ::testing::Values(
        Swap{"AnotherTreeRenamedIntoItsPlace",
             [](const testing_support::TempDir& tree) {
               rename_or_fail(tree / "DATA", tree / "DATA.prije");
               rename_or_fail(tree / "druga/DATA", tree / "DATA");
             },
             "Mapa DATA nije mapa u kojoj je program otvorio bazu klijenti.dbf", "DATA.prije/klijenti.tvoja"},
        Swap{"TheTreeRenamedAway",
             [](const testing_support::TempDir& tree) { rename_or_fail(tree / "DATA", tree / "DATA.prije"); },
             "Mapa DATA nije mapa u kojoj je program otvorio bazu klijenti.dbf", "DATA.prije/klijenti.tvoja"},
        Swap{"ARestoredCopyRenamedOverTheTable",
             [](const testing_support::TempDir& tree) {
               rename_or_fail(tree / "DATA/klijenti.kopija", tree / "DATA/klijenti.dbf");
             },
             "Baza DATA\\klijenti.dbf nije baza koju je program otvorio", "DATA/klijenti.tvoja"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

using app_testing::ClientInTable;

// The bytes one activity log line takes with the test's clock.
std::size_t line_bytes(const std::string& text) {
  return std::string("05.03.15 14:07:09 : ").size() + rt::utf8_to_cp1250(text).size() + 3;
}

// The log's file system fills in the middle of a run: the run stops before its next
// client. The client in hand has finished (its closing line is what was lost) or is
// kept whole (its start line was lost, before any folder went).
struct LostLine {
  const char* name;
  std::vector<std::string> lines_that_fit;  // after the header
  std::vector<ClientInTable> table_after;
  std::vector<const char*> folders_left;
};

void PrintTo(const LostLine& lost, std::ostream* out) { *out << lost.name; }

class LostLineTest : public PurgeTest, public ::testing::WithParamInterface<LostLine> {};

TEST_P(LostLineTest, TheRunStopsBeforeItsNextClient) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi", true}, {3, "Treci", true}});
  for (const char* folder : {"KL_001", "KL_002", "KL_003"})
    tree.write(std::string("DATA/TUMBRELA/") + folder + "/spis.txt", folder);
  // Older lines make the log longer than the table, whose writes stay below the limit.
  tree.write("Delvoka.log", std::string(4000, 'x') + "\r\n");
  std::size_t fits = tree.read("Delvoka.log").size();
  for (const auto& line : header()) fits += line.size() + 3;
  for (const std::string& text : GetParam().lines_that_fit) fits += line_bytes(text);
  boxes.queue_answer(true);
  operator_script = [&](ui::memory::Operator& window) {
    std::optional<FileSizeLimit> limit;
    limit.emplace(fits + 5);  // the next line is cut short
    window.click(main_window::purge_button);
    limit.reset();
    rows_after = grid_rows();
    EXPECT_TRUE(delvoka::marked_clients_left());
  };
  run_tool();
  const auto shown = box_texts();
  EXPECT_NE(std::find(shown.begin(), shown.end(),
                      "Ne mogu pisati u dnevnik Delvoka.log. Brisanje je zaustavljeno."),
            shown.end());
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "Završeno."), shown.end()) << "no pack";
  EXPECT_EQ(read_client_table(), GetParam().table_after);
  for (const char* folder : {"KL_001", "KL_002", "KL_003"}) {
    const bool left = std::find_if(GetParam().folders_left.begin(), GetParam().folders_left.end(),
                                   [&](const char* f) { return std::string(f) == folder; }) !=
                      GetParam().folders_left.end();
    EXPECT_EQ(tree.exists(std::string("DATA/TUMBRELA/") + folder + "/spis.txt"), left) << folder;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LostLineTest,
    ::testing::Values(LostLine{"TheClosingLineOfAClient",
                               {"Brišem mape KL_000 svih modula.", "Počinjem brisati klijenta:1 Prvi"},
                               {{1, "Prvi", true, true}, {2, "Drugi", true}, {3, "Treci", true}},
                               {"KL_002", "KL_003"}},
                      LostLine{"TheStartLineOfAClient",
                               {"Brišem mape KL_000 svih modula.", "Počinjem brisati klijenta:1 Prvi",
                                "Klijent:1 Prvi je pobrisan"},
                               {{1, "Prvi", true, true}, {2, "Drugi", true}, {3, "Treci", true}},
                               {"KL_002", "KL_003"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A link holds nothing an archive could keep: with archives on, one found in a client's
// folder keeps the client whole, and one planted after its archive is never deleted.
class PurgeWithArchiveLinkTest : public PurgeTest {
 protected:
  void SetUp() override {
    PurgeTest::SetUp();
    std::filesystem::remove(tree / "Delvoka.ini");  // archives on, in ARHIVA
    write_client_table({{1, "Prvi", true}});
    tree.write("DATA/TUMBRELA/KL_001/a.txt", "1");
    tree.write("DATA/BELTIX/KL_001/b.txt", "2");
    tree.write("izvan.txt", "izvan");
  }
  std::string log() const { return rt::cp1250_to_utf8(tree.read("Delvoka.log")); }
};

TEST_F(PurgeWithArchiveLinkTest, ALinkInTheFolderKeepsTheClientWhole) {
  std::filesystem::create_symlink(tree / "izvan.txt", tree / "DATA/BELTIX/KL_001/veza");
  boxes.queue_answer(true);
  purge();
  EXPECT_NE(
      log().find("Klijent:1 Prvi nije arhiviran: veza ili posebna datoteka BELTIX/KL_001/veza; mape se ne "
                 "brišu"),
      std::string::npos)
      << log();
  EXPECT_EQ(tree.read("DATA/TUMBRELA/KL_001/a.txt"), "1");
  EXPECT_TRUE(std::filesystem::is_symlink(tree / "DATA/BELTIX/KL_001/veza"));
  EXPECT_EQ(read_client_table(), (std::vector<app_testing::ClientInTable>{{1, "Prvi", true}}));
}

TEST_F(PurgeWithArchiveLinkTest, ALinkPlantedAfterTheArchiveStays) {
  int removed = 0;
  seams.folder_removed = [&](const std::string& name) {
    if (name == "KL_001" && removed++ == 0)
      std::filesystem::create_symlink(tree / "izvan.txt", tree / "DATA/BELTIX/KL_001/veza");
  };
  boxes.queue_answer(true);
  purge();
  EXPECT_NE(log().find("Datoteka nije u arhivi ili je promijenjena nakon arhiviranja: " + tree.path() +
                       "\\DATA\\BELTIX\\KL_001\\veza"),
            std::string::npos)
      << log();
  EXPECT_TRUE(std::filesystem::is_symlink(tree / "DATA/BELTIX/KL_001/veza"));
  EXPECT_EQ(tree.read("izvan.txt"), "izvan");
  EXPECT_FALSE(tree.exists("DATA/TUMBRELA/KL_001"));
  EXPECT_EQ(read_client_table(), (std::vector<app_testing::ClientInTable>{{1, "Prvi", true}}));
}

// Names this file system holds but the restore would refuse to write back (Windows holds
// neither, and the tree is the Windows programs' too): the client keeps everything, since
// its archive could not bring it back.
struct UnrestorableName {
  const char* label;
  std::vector<const char*> files;
};
void PrintTo(const UnrestorableName& name, std::ostream* out) { *out << name.label; }

class UnrestorableNameTest : public PurgeWithArchiveLinkTest,
                             public ::testing::WithParamInterface<UnrestorableName> {};

TEST_P(UnrestorableNameTest, KeepsTheClientWhole) {
  for (const char* file : GetParam().files) tree.write(std::string("DATA/BELTIX/KL_001/") + file, "x");
  boxes.queue_answer(true);
  purge();
  EXPECT_NE(log().find("Klijent:1 Prvi nije arhiviran: klijent se iz arhive ne bi mogao vratiti: "), std::string::npos)
      << log();
  EXPECT_EQ(tree.read("DATA/TUMBRELA/KL_001/a.txt"), "1");
  for (const char* file : GetParam().files) EXPECT_TRUE(tree.exists(std::string("DATA/BELTIX/KL_001/") + file));
  EXPECT_EQ(read_client_table(), (std::vector<app_testing::ClientInTable>{{1, "Prvi", true}}));
  EXPECT_TRUE(std::filesystem::is_empty(tree / "ARHIVA"));
}

INSTANTIATE_TEST_SUITE_P(Names, UnrestorableNameTest,
                         ::testing::Values(UnrestorableName{"Colon", {"racun:2019.txt"}},
                                           UnrestorableName{"TrailingDot", {"kraj."}},
                                           UnrestorableName{"DeviceName", {"SUB/aux.txt"}},
                                           UnrestorableName{"CaseTwins", {"Racun.dbf", "racun.dbf"}}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
