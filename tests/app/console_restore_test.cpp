// The restore against hostile archives (made by make_restore_archives.py) and trees it
// must not write into: every refusal exits 2 and leaves DATA, the client table with it,
// as it was to the byte; and a restore cut short is finished or rolled back by the next.
#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/text/codepage.h"
#include "tests/app/restore_fixture.h"
#include "tests/support/host.h"

namespace {

using app_testing::RestoreTest;
using testing_support::piped_text;

// Builds the path of a prepared archive from its base name, so "good" becomes RESTORE_CASES
// followed by "/good.zip".
std::string archive(const std::string& name) { return std::string(RESTORE_CASES) + "/" + name + ".zip"; }

// One case per prepared archive; name serves both as the archive's base name and as the test's
// name, so it must stay a valid test name.
struct Hostile {
  const char* name;
  const char* why;  // what the refusal says, UTF-8
};

void PrintTo(const Hostile& hostile, std::ostream* out) { *out << hostile.name; }

class HostileArchiveTest : public RestoreTest, public ::testing::WithParamInterface<Hostile> {};

// The snapshot is taken before the run so that any change in DATA, the client table included,
// shows up as a difference; the refusal must give both the general sentence and this case's own
// reason.
TEST_P(HostileArchiveTest, IsRefusedAndChangesNothing) {
  const auto before = data_state();
  const std::string output = restore(archive(GetParam().name), 2);
  EXPECT_NE(output.find(piped_text("nije vraćena (ništa nije promijenjeno): ")), std::string::npos) << output;
  EXPECT_NE(output.find(piped_text(GetParam().why)), std::string::npos) << output;
  // The log is written in code page 1250, so the UTF-8 reason is converted first; searching for
  // the UTF-8 bytes would miss every reason with an accented letter.
  EXPECT_NE(tree.read("Delvoka.log").find(rt::utf8_to_cp1250(GetParam().why)), std::string::npos)
      << "the log says why too";
  EXPECT_EQ(data_state(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Archives, HostileArchiveTest,
    ::testing::Values(
        Hostile{"name_dot_dot", "nedopušteno ime stavke: FIZO/KL_005/../../x.txt"},
        Hostile{"name_absolute", "nedopušteno ime stavke: /FIZO/KL_005/x.txt"},
        Hostile{"name_drive_letter", "nedopušteno ime stavke: C:/FIZO"},
        Hostile{"name_backslash", "nedopušteno ime stavke: FIZO/KL_005\\x.txt"},
        Hostile{"name_control_byte", "nedopušteno ime stavke: FIZO/KL_005/x^A.txt"},
        Hostile{"name_empty_component", "nedopušteno ime stavke: FIZO/KL_005//x.txt"},
        Hostile{"name_unknown_module", "nepoznat modul: NEPOZNAT/KL_005/x.txt"},
        Hostile{"name_outside_modules", "nepoznat modul: x.txt"},
        Hostile{"name_other_client", "mapa drugog klijenta: FIZO/KL_006/x.txt"},
        Hostile{"name_case_twin", "dvije stavke istog imena: FIZO/KL_005/racun.dbf; FIZO/KL_005/RACUN.dbf"},
        Hostile{"name_module_twin", "dvije stavke istog imena: FIZO; fizo"},
        Hostile{"name_duplicate", "stavka se ponavlja: FIZO/KL_005/racun.dbf"},
        Hostile{"name_file_and_folder", "isto ime za datoteku i mapu: FIZO/KL_005/racun.dbf/x.txt"},
        Hostile{"windows_colon", "ime koje Windows ne može imati: FIZO/KL_005/a:b.txt"},
        Hostile{"windows_question_mark", "ime koje Windows ne može imati: FIZO/KL_005/a?.txt"},
        Hostile{"windows_device_name", "ime koje Windows ne može imati: FIZO/KL_005/CON.txt"},
        Hostile{"windows_trailing_dot", "ime koje Windows ne može imati: FIZO/KL_005/kraj."},
        Hostile{"windows_trailing_blank", "ime koje Windows ne može imati: FIZO/KL_005/SUB /x.txt"},
        Hostile{"kind_symlink", "poveznica ili posebna datoteka: FIZO/KL_005/veza"},
        Hostile{"kind_device", "poveznica ili posebna datoteka: FIZO/KL_005/uredaj"},
        Hostile{"reader_encrypted", "arhiva nije ispravna: encrypted"},
        Hostile{"reader_unsupported_method", "arhiva nije ispravna: unsupported method"},
        Hostile{"reader_size_lie", "arhiva nije ispravna: shorter than declared (MORV/KL_005/a.txt)"},
        Hostile{"reader_inflates_past_size",
                "arhiva nije ispravna: larger than declared (MORV/KL_005/a.txt)"},
        Hostile{"reader_ratio_bomb", "arhiva nije ispravna: compression ratio too high"},
        Hostile{"reader_central_local_mismatch", "arhiva nije ispravna: local header disagrees"},
        Hostile{"reader_overlapping_entries", "arhiva nije ispravna: overlapping entries"},
        Hostile{"record_two_records", "klijent.dbf ne sadrži točno jedan zapis"},
        Hostile{"record_wrong_number", "broj klijenta u klijent.dbf nije broj klijenta arhive"},
        Hostile{"record_wrong_layout", "klijent.dbf nema raspored polja baze klijenti.dbf"},
        Hostile{"record_not_a_table", "klijent.dbf nije ispravna baza"},
        Hostile{"record_missing", "nepoznat modul: klijent.txt"},
        Hostile{"contents_file_absent", "datoteka iz sadrzaj.txt nije u arhivi: FIZO/KL_005/nema.txt"},
        Hostile{"contents_crc_differs", "veličina ili CRC razlikuju se od sadrzaj.txt: MORV/KL_005/a.txt"},
        Hostile{"contents_file_unlisted", "datoteka nije navedena u sadrzaj.txt: MORV/KL_005/a.txt"}),
    [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

// The archive every hostile one is made from is restored: the refusals above are the
// faults', not the archive's.
TEST_F(RestoreTest, TheArchiveTheHostileOnesComeFromIsRestored) {
  // The same good archive is the source of every hostile one, so a pass here shows that each
  // refusal above comes from its fault alone.
  const std::string output = restore(archive("good"), 0);
  EXPECT_NE(output.find(piped_text("Klijent:5 Peti Čošak d.o.o. je vraćen iz arhive good.zip")),
            std::string::npos)
      << output;
  // The log line ends with a tab and CRLF, so the search pins down the line's exact end as well as
  // its text.
  EXPECT_NE(tree.read("Delvoka.log")
                .find(rt::utf8_to_cp1250("Klijent:5 Peti Čošak d.o.o. je vraćen iz arhive good.zip\t\r\n")),
            std::string::npos);
  EXPECT_EQ(tree.read("DATA/MORV/KL_005/a.txt").size(), 3000u);
  EXPECT_TRUE(tree.exists("DATA/FIZO/KL_005/SUB/prazna.txt"));
  // The table already holds three records from the fixture; the restored client must be appended
  // as the fourth and last.
  const std::vector<app_testing::ClientInTable> clients = read_client_table();
  ASSERT_EQ(clients.size(), 4u);
  EXPECT_EQ(clients.back(), (app_testing::ClientInTable{5, "Peti Čošak d.o.o.", false, false}));
}

// Declared ahead because Occupied's function pointer takes this class, while the class itself is
// built on WithParamInterface<Occupied>.
class OccupiedTreeTest;

struct Occupied {
  const char* name;
  void (*occupy)(OccupiedTreeTest& test);
  const char* why;
  // Defaults to empty so that a case whose message needs no path can leave it out; each "{}"
  // becomes the tree's path.
  const char* where = "";  // what follows, to the line's end: "{}" for the tree's path
};

void PrintTo(const Occupied& occupied, std::ostream* out) { *out << occupied.name; }

// These public wrappers let the parameter lambdas, which are not members, change the tree and the
// table.
class OccupiedTreeTest : public RestoreTest, public ::testing::WithParamInterface<Occupied> {
 public:
  void write(const std::string& relative, const std::string& bytes) { tree.write(relative, bytes); }
  void remove(const std::string& relative) { std::filesystem::remove(tree / relative); }
  void table(const std::vector<app_testing::ClientInTable>& clients) { write_client_table(clients); }
};

TEST_P(OccupiedTreeTest, IsRefusedAndChangesNothing) {
  // The tree is occupied before the snapshot, so the check below asks only that the restore itself
  // changed nothing.
  GetParam().occupy(*this);
  const auto before = data_state();
  const std::string output = restore(archive("good"), 2);
  // The message must end the line: for example, why "mapa modula ne postoji: " plus where
  // "{}\DATA\MORV" plus a newline.
  std::string said = std::string(GetParam().why) + GetParam().where + "\n";
  // Every "{}" is replaced, since the two-module case names two folders, each starting with the
  // tree's path.
  for (std::size_t at = said.find("{}"); at != std::string::npos; at = said.find("{}", at))
    said.replace(at, 2, tree.path());
  EXPECT_NE(output.find(piped_text(said)), std::string::npos) << output;
  EXPECT_EQ(data_state(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, OccupiedTreeTest,
    ::testing::Values(Occupied{"LiveRecordOfTheNumber",
                               [](OccupiedTreeTest& t) {
                                 // The live record of number 5 is the table's second record, so
                                 // the message names record 2.
                                 t.table({{1, "Prvi"}, {5, "Novi peti"}});
                               },
                               "klijent s tim brojem postoji u bazi, zapis 2"},
                      Occupied{"ClientFolderInAModuleTheArchiveHasNot",
                               [](OccupiedTreeTest& t) { t.write("DATA/BELTIX/kl_005/x.txt", "x"); },
                               "mapa klijenta već postoji: ", "{}\\DATA\\BELTIX\\kl_005"},
                      Occupied{"ClientFolderInAModuleOfTheArchive",
                               [](OccupiedTreeTest& t) { t.write("DATA/MORV/KL_005/a.txt", "other"); },
                               "mapa klijenta već postoji: ", "{}\\DATA\\MORV\\KL_005"},
                      Occupied{
                          "ClientFoldersInTwoModules",
                          [](OccupiedTreeTest& t) {
                            // With two occupied modules, both folders are named in one message,
                            // BELTIX first, joined by "; ".
                            t.write("DATA/BELTIX/kl_005/x.txt", "x");
                            t.write("DATA/MORV/KL_005/a.txt", "other");
                          },
                          "mapa klijenta već postoji: ", "{}\\DATA\\BELTIX\\kl_005; {}\\DATA\\MORV\\KL_005"},
                      Occupied{"NoModuleFolderForAPart", [](OccupiedTreeTest& t) { t.remove("DATA/MORV"); },
                               "mapa modula ne postoji: ", "{}\\DATA\\MORV"}),
    [](const ::testing::TestParamInfo<Occupied>& info) { return std::string(info.param.name); });

// Each request is refused as misuse with 64, including --yes without a purge or a restore; a
// single snapshot covers all of them.
TEST_F(RestoreTest, ARestoreWithAnotherRequestOrWithoutItsFileIsRefused) {
  const auto before = data_state();
  const std::string good = archive("good");
  for (const std::vector<std::string>& request : {std::vector<std::string>{"--restore"},
                                                  {"--restore", good, "--purge"},
                                                  {"--purge", "--restore", good},
                                                  {"--restore", good, "--dry-run"},
                                                  {"--restore", good, "--restore", good},
                                                  {"--yes", "--list"}})
    run(request, 64);
  EXPECT_EQ(data_state(), before);
}

// typed is fed to the question as the answer; restores says whether DATA may differ afterwards.
struct Answer {
  const char* typed;
  int status;
  const char* said;  // UTF-8
  bool restores;
};

void PrintTo(const Answer& answer, std::ostream* out) { *out << answer.typed; }

class RestoreQuestionTest : public RestoreTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(RestoreQuestionTest, IsAskedAfterTheChecksAndAnswered) {
  const auto before = data_state();
  const std::string output = restore(archive("good"), GetParam().status, GetParam().typed);
  // The question comes only after the client and the archive are named, which shows the checks ran
  // before it.
  EXPECT_NE(output.find(piped_text("Klijent:5 Peti Čošak d.o.o.\nArhiva good.zip\n\nVratiti klijenta?")),
            std::string::npos)
      << output;
  EXPECT_NE(output.find(piped_text(GetParam().said)), std::string::npos) << output;
  // A refusal leaves DATA unchanged, and a restore must change it.
  EXPECT_EQ(data_state() != before, GetParam().restores);
}

INSTANTIATE_TEST_SUITE_P(Answers, RestoreQuestionTest,
                         ::testing::Values(Answer{"ne", 2, "Odustao od vraćanja klijenta.", false},
                                           Answer{"", 2, "Odustao od vraćanja klijenta.", false},
                                           Answer{"da", 0, "je vraćen iz arhive good.zip", true}),
                         [](const ::testing::TestParamInfo<Answer>& info) {
                           // An empty answer would give an empty test name, which gtest does not
                           // accept, so that case is named Enter.
                           return std::string(*info.param.typed ? info.param.typed : "Enter");
                         });

// A restore cut short: the table as it was before it, the folders as a kill would have
// left them.
class InterruptedRestoreTest : public RestoreTest {
 protected:
  // One real restore is run first to record what a finished one leaves; the old table is then
  // written back, so the table looks as before the restore while the folders stay restored.
  void SetUp() override {
    RestoreTest::SetUp();
    // Read before the restore, since the restore appends client 5 to this table.
    table_before = tree.read("DATA/klijenti.dbf");
    restore(archive("good"), 0);
    restored = folders();
    restored_clients = read_client_table();
    tree.write("DATA/klijenti.dbf", table_before);
  }
  // DATA but the table, whose header carries the day of its last change.
  std::map<std::string, app_testing::EntryState> folders() const {
    auto state = data_state();
    state.erase("klijenti.dbf");
    return state;
  }
  // A finished or redone restore must leave the same folders and the same client records as the
  // first one did.
  void expect_restored_again() {
    EXPECT_EQ(folders(), restored);
    EXPECT_EQ(read_client_table(), restored_clients);
  }
  // Both paths are relative to DATA; moving a folder back to its .vracanje name recreates the
  // state a kill between renames would leave.
  void rename(const std::string& from, const std::string& to) {
    std::filesystem::rename(tree / ("DATA/" + from), tree / ("DATA/" + to));
  }
  std::string table_before;
  std::map<std::string, app_testing::EntryState> restored;
  std::vector<app_testing::ClientInTable> restored_clients;
};

// With FIZO already in its final place and only MORV still under its temporary name, the next
// restore completes the renames.
TEST_F(InterruptedRestoreTest, AfterSomeRenamesIsFinished) {
  rename("MORV/KL_005", "MORV/KL_005.vracanje");
  const std::string output = restore(archive("good"), 0);
  EXPECT_NE(output.find(piped_text("Dovršavam prekinuto vraćanje")), std::string::npos) << output;
  expect_restored_again();
}

// With both folders still under temporary names and one file missing, nothing has been renamed
// yet, so the temporary folders are removed and the restore starts over.
TEST_F(InterruptedRestoreTest, BeforeAnyRenameIsRolledBackAndDoneAgain) {
  rename("MORV/KL_005", "MORV/KL_005.vracanje");
  rename("FIZO/KL_005", "FIZO/KL_005.vracanje");
  std::filesystem::remove(tree / "DATA/FIZO/KL_005.vracanje/racun.dbf");  // cut short while written
  const std::string output = restore(archive("good"), 0);
  EXPECT_NE(output.find(piped_text("Uklonjene su privremene mape")), std::string::npos) << output;
  expect_restored_again();
}

// A folder already in place that now holds a file the archive lacks cannot be taken as the
// restore's own, so the run refuses, names that folder and changes nothing.
TEST_F(InterruptedRestoreTest, WithAFolderThatDiffersIsRefusedWithWhatIsThere) {
  rename("MORV/KL_005", "MORV/KL_005.vracanje");
  tree.write("DATA/FIZO/KL_005/novo.txt", "written since");
  const auto before = data_state();
  // Status 2 with DATA unchanged, as with the other refusals.
  const std::string output = restore(archive("good"), 2);
  EXPECT_NE(output.find(piped_text("prekinuto vraćanje se ne može dovršiti; zatečeno je: vraćena mapa ")),
            std::string::npos)
      << output;
  EXPECT_NE(output.find(piped_text("FIZO\\KL_005 (razlikuje se od arhive)")), std::string::npos) << output;
  EXPECT_EQ(data_state(), before);
}

}  // namespace
