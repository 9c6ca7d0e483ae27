// The purge with archives on: every purged client's archive, what it holds, and the
// refusals and kept clients where no verified archive could hold what would go.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include "app/archive_format.h"
#include "app/folder_removal.h"
#include "runtime/os/os.h"
#include "runtime/text/codepage.h"
#include "runtime/zip/reader.h"
#include "tests/app/folder_seams.h"
#include "tests/app/purge_fixture.h"

namespace {

namespace format = delvoka::archive_format;
using app_testing::ClientInTable;

// 2014-06-01 10:00:00 UTC: every file of the trees below carries it.
constexpr std::int64_t file_second = 1401616800;

// One entry of an archive as a test compares it.
struct Held {
  bool folder = false;
  std::string bytes;
  bool read_only = false;
  std::optional<std::int64_t> second;
  std::uint32_t crc = 0;  // as the archive's headers say; a test's expectation leaves it out
  bool operator==(const Held& other) const {
    return folder == other.folder && bytes == other.bytes && read_only == other.read_only &&
           second == other.second;
  }
};
void PrintTo(const Held& held, std::ostream* out) {
  *out << (held.folder ? "folder" : "file \"" + held.bytes.substr(0, 40) + "\"")
       << (held.read_only ? " R" : "") << " @" << (held.second ? std::to_string(*held.second) : "-");
}
using Archive = std::map<std::string, Held>;

// Reads every entry of an archive with the strict reader.
std::optional<Archive> read_archive(const std::string& path) {
  auto file =
      os::platform().open_file(path, os::Access::read, os::Share::shared, os::Disposition::open_existing);
  if (!file.ok()) return std::nullopt;
  auto reader = zip::ArchiveReader::open(*file.value());
  if (!reader.ok()) return std::nullopt;
  Archive archive;
  for (std::size_t i = 0; i < reader->entries().size(); ++i) {
    const zip::Entry& entry = reader->entries()[i];
    Held held{entry.kind == zip::EntryKind::folder, "", entry.read_only, entry.unix_modified, entry.crc32};
    auto read = reader->read(i, [&](const unsigned char* data, std::size_t size) {
      held.bytes.append(reinterpret_cast<const char*>(data), size);
      return os::code::ok;
    });
    if (!read.ok()) return std::nullopt;
    std::string name = entry.name;
    if (held.folder) name.pop_back();
    archive[name] = held;
  }
  return archive;
}

// The record `n` (1-based) of a table's bytes, its delete flag included.
std::string record_bytes(const std::string& table, long long n) {
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(table[at])) |
           static_cast<std::size_t>(static_cast<unsigned char>(table[at + 1])) << 8;
  };
  const std::size_t header = u16(8), length = u16(10);
  return table.substr(header + static_cast<std::size_t>(n - 1) * length, length);
}

class PurgeWithArchiveTest : public app_testing::PurgeTest {
 protected:
  void SetUp() override {
    PurgeTest::SetUp();
    // No settings file: the defaults, archives on in ARHIVA.
    std::filesystem::remove(tree / "Delvoka.ini");
  }

  // Writes a file of a client tree with the tree's one modification second.
  void client_file(const std::string& relative, const std::string& bytes, Archive* expected = nullptr,
                   bool read_only = false) {
    tree.write("DATA/" + relative, bytes);
    const std::size_t cut = relative.rfind('/');
    auto folder = os::platform().open_folder(tree / ("DATA/" + relative.substr(0, cut)));
    ASSERT_TRUE(folder.ok());
    ASSERT_EQ(
        folder.value()->set_entry_time_and_read_only(relative.substr(cut + 1), {file_second, 0}, read_only),
        os::code::ok);
    if (expected != nullptr) (*expected)[relative] = Held{false, bytes, read_only, file_second};
  }
  // Adds a folder's entry as the archive holds it, with the folder's time as it is now.
  void expect_folder(Archive& expected, const std::string& relative) {
    auto entry = os::platform().stat_entry(tree / ("DATA/" + relative));
    ASSERT_TRUE(entry.ok()) << relative;
    expected[relative] = Held{true, "", false, entry.value().modified_exact.seconds};
  }
  std::vector<std::string> archives() const {
    std::vector<std::string> names;
    if (!std::filesystem::is_directory(tree / "ARHIVA")) return names;
    for (const auto& entry : std::filesystem::directory_iterator(tree / "ARHIVA"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string archive_of(long long number, const std::string& name) const {
    return format::file_name(number, seams.now, rt::utf8_to_cp1250(name));
  }
  std::vector<std::string> log_utf8() const {
    std::vector<std::string> lines = activity_lines();
    for (std::string& line : lines) line = rt::cp1250_to_utf8(line);
    return lines;
  }
  bool logged(const std::string& line) const {
    const std::vector<std::string> lines = log_utf8();
    return std::find(lines.begin(), lines.end(), stamped(line)) != lines.end();
  }
};

// Each purged client's archive holds its folders (files with their bytes, second and
// read-only attribute; empty folders kept), its record as a one-record table of the
// client table's bytes, and a sadrzaj.txt that lists every file of the client's folders
// with its size and CRC.
TEST_F(PurgeWithArchiveTest, EveryPurgedClientLeavesAnArchiveOfExactlyWhatWent) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi d.o.o.", true}, {3, "Treći", true}, {4, "Četvrti"}});
  std::map<long long, Archive> expected;
  client_file("TUMBRELA/KL_001/knjiga.dbf", std::string(5000, 'k') + "kraj", &expected[1]);
  client_file("FIZO/KL_001/2015/Računi/mjesec.txt", "siječanj", &expected[1]);
  client_file("FIZO/KL_001/nula.txt", "", &expected[1]);
  tree.make_dirs("DATA/FIZO/KL_001/prazna");
  client_file("BELTIX/KL_002/a/b/c/d/duboko.txt", "dno", &expected[2]);
  client_file("MORV/KL_003/x.txt", "treći", &expected[3]);
  client_file("ZORP/KL_004/ostaje.txt", "4");
  for (const char* folder : {"TUMBRELA/KL_001", "FIZO/KL_001", "FIZO/KL_001/2015", "FIZO/KL_001/2015/Računi",
                             "FIZO/KL_001/prazna"})
    expect_folder(expected[1], folder);
  for (const char* folder : {"BELTIX/KL_002", "BELTIX/KL_002/a", "BELTIX/KL_002/a/b", "BELTIX/KL_002/a/b/c",
                             "BELTIX/KL_002/a/b/c/d"})
    expect_folder(expected[2], folder);
  expect_folder(expected[3], "MORV/KL_003");
  const std::string table_before = tree.read("DATA/klijenti.dbf");
  boxes.queue_answer(true);

  purge();

  const std::map<long long, std::string> names{{1, "Prvi"}, {2, "Drugi d.o.o."}, {3, "Treći"}};
  std::vector<std::string> wanted_files;
  for (const auto& [number, name] : names) wanted_files.push_back(archive_of(number, name));
  EXPECT_EQ(archives(), wanted_files);
  for (const auto& [number, name] : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(logged("Klijent:" + std::to_string(number) + " " + name + " je pobrisan, arhiva " +
                       archive_of(number, name)));
    std::optional<Archive> archive = read_archive(tree / ("ARHIVA/" + archive_of(number, name)));
    ASSERT_TRUE(archive);
    Archive folders_only = *archive;
    folders_only.erase(std::string(format::record_entry));
    folders_only.erase(std::string(format::contents_entry));
    EXPECT_EQ(folders_only, expected[number]);

    const std::string record = (*archive)[std::string(format::record_entry)].bytes;
    ASSERT_GT(record.size(), 32u);
    EXPECT_EQ(static_cast<unsigned char>(record[4]), 1u);  // one record
    EXPECT_EQ(record_bytes(record, 1), record_bytes(table_before, number));

    const format::ParsedContents parsed =
        format::parse_contents((*archive)[std::string(format::contents_entry)].bytes);
    ASSERT_TRUE(parsed.contents) << parsed.error;
    EXPECT_EQ(parsed.contents->number, number);
    EXPECT_EQ(parsed.contents->client_name, name);
    EXPECT_EQ(parsed.contents->user, "ana");
    EXPECT_EQ(parsed.contents->station, "RACUNOVODSTVO-3");
    std::map<std::string, std::pair<std::uint64_t, std::uint32_t>> listed, held;
    for (const format::ListedFile& file : parsed.contents->files)
      listed[file.entry] = {file.size, file.crc32};
    for (const auto& [entry, what] : *archive)
      if (!what.folder && entry != format::contents_entry && entry != format::record_entry)
        held[entry] = {what.bytes.size(), what.crc};
    EXPECT_EQ(listed, held);
  }
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{4, "Četvrti"}}));
  EXPECT_EQ(tree.read("DATA/ZORP/KL_004/ostaje.txt"), "4");
  EXPECT_FALSE(tree.exists("DATA/FIZO/KL_001"));
  EXPECT_FALSE(tree.exists("DATA/BELTIX/KL_002"));
}

// A client that cannot go whole keeps its record; what the archive does not hold as it
// is at its deletion stays; the other marked clients go.
struct KeptCase {
  const char* name;
  // Done to client 2's tree once its folder in the first module has gone, after its
  // archive was verified; nullptr for a client the plan keeps.
  void (*after_first_folder)(const testing_support::TempDir& tree);
  bool read_only_file;   // a read-only file in FIZO: the plan keeps the client whole
  const char* log_line;  // what the log says of the file that stays (tree path before it)
  bool archived;         // whether the kept client's archive stays under its final name
};
void PrintTo(const KeptCase& c, std::ostream* out) { *out << c.name; }

class KeptClientTest : public PurgeWithArchiveTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeptClientTest, KeepsTheClientAndWhatNoArchiveHolds) {
  const KeptCase& kept = GetParam();
  write_client_table({{1, "Prvi", true}, {2, "Drugi", true}, {3, "Treći", true}});
  client_file("TUMBRELA/KL_001/a.txt", "1");
  for (const char* module : delvoka::module_folders)
    client_file(std::string(module) + "/KL_002/knjiga.txt", module);
  client_file("FIZO/KL_002/zakljucano.txt", "ro", nullptr, kept.read_only_file);
  client_file("BELTIX/KL_003/c.txt", "3");
  int removed = 0;
  if (kept.after_first_folder != nullptr) {
    seams.folder_removed = [&](const std::string& name) {
      if (name == "KL_002" && removed++ == 0) kept.after_first_folder(tree);
    };
  }
  boxes.queue_answer(true);

  purge();

  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{2, "Drugi", true}}));
  EXPECT_TRUE(logged("GRESKA! Klijent:2 Drugi NIJE pobrisan"));
  EXPECT_TRUE(
      logged(std::string(kept.log_line).replace(std::string(kept.log_line).find('@'), 1, tree.path())))
      << testing::PrintToString(log_utf8());
  EXPECT_TRUE(logged("Klijent:1 Prvi je pobrisan, arhiva " + archive_of(1, "Prvi")));
  EXPECT_TRUE(logged("Klijent:3 Treći je pobrisan, arhiva " + archive_of(3, "Treći")));
  EXPECT_FALSE(tree.exists("DATA/TUMBRELA/KL_001"));
  EXPECT_FALSE(tree.exists("DATA/BELTIX/KL_003"));
  if (kept.after_first_folder == nullptr) {
    for (const char* module : delvoka::module_folders)
      EXPECT_EQ(tree.read(std::string("DATA/") + module + "/KL_002/knjiga.txt"), module);
  } else {
    EXPECT_TRUE(tree.exists("DATA/BELTIX/KL_002"));
  }
  // A verified archive of the kept client stays: it holds what went of its folders.
  std::vector<std::string> wanted{archive_of(1, "Prvi"), archive_of(3, "Treći")};
  if (kept.archived) wanted.insert(wanted.begin() + 1, archive_of(2, "Drugi"));
  EXPECT_EQ(archives(), wanted);
  if (kept.archived) {
    std::optional<Archive> archive = read_archive(tree / ("ARHIVA/" + archive_of(2, "Drugi")));
    ASSERT_TRUE(archive);
    EXPECT_EQ((*archive)["TUMBRELA/KL_002/knjiga.txt"].bytes, "TUMBRELA");
  }
}

void grow(const testing_support::TempDir& tree) {
  tree.write("DATA/BELTIX/KL_002/knjiga.txt", "BELTIX i više");
}
void touch(const testing_support::TempDir& tree) {
  auto folder = os::platform().open_folder(tree / "DATA/BELTIX/KL_002");
  if (folder.ok()) folder.value()->set_entry_time_and_read_only("knjiga.txt", {file_second + 7, 0}, false);
}
void add_file(const testing_support::TempDir& tree) { tree.write("DATA/BELTIX/KL_002/novo.txt", "novo"); }

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptClientTest,
    ::testing::Values(
        KeptCase{"ReadOnlyFile", nullptr, true,
                 "Klijent:2 Drugi ostaje netaknut: @\\DATA\\FIZO\\KL_002\\zakljucano.txt - samo za čitanje",
                 false},
        KeptCase{"FileGrewAfterTheArchive", grow, false,
                 "Datoteka nije u arhivi ili je promijenjena nakon arhiviranja: "
                 "@\\DATA\\BELTIX\\KL_002\\knjiga.txt",
                 true},
        KeptCase{"FileTouchedAfterTheArchive", touch, false,
                 "Datoteka nije u arhivi ili je promijenjena nakon arhiviranja: "
                 "@\\DATA\\BELTIX\\KL_002\\knjiga.txt",
                 true},
        KeptCase{
            "FileMadeAfterTheArchive", add_file, false,
            "Datoteka nije u arhivi ili je promijenjena nakon arhiviranja: @\\DATA\\BELTIX\\KL_002\\novo.txt",
            true}),
    [](const auto& info) { return std::string(info.param.name); });

// What keeps a run from starting: it says why, in the log and in a box, and nothing in
// the tree or the table changes.
struct RefusalCase {
  const char* name;
  const char* settings;    // Delvoka.ini, or nullptr for none
  bool archive_is_a_file;  // a plain file named ARHIVA
  const char* message;     // "@" stands for the tree's path
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class RunRefusedTest : public PurgeWithArchiveTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RunRefusedTest, NothingChanges) {
  const RefusalCase& refusal = GetParam();
  write_client_table({{1, "Prvi", true}});
  client_file("TUMBRELA/KL_001/a.txt", "1");
  if (refusal.settings != nullptr) tree.write("Delvoka.ini", refusal.settings);
  if (refusal.archive_is_a_file) tree.write("ARHIVA", "ne mapa");
  const std::string table = tree.read("DATA/klijenti.dbf");
  boxes.queue_answer(true);

  purge();

  std::string message = refusal.message;
  message.replace(message.find('@'), 1, tree.path());
  EXPECT_TRUE(logged(message)) << testing::PrintToString(log_utf8());
  const std::vector<std::string> shown = box_texts();
  EXPECT_NE(std::find(shown.begin(), shown.end(), message), shown.end()) << testing::PrintToString(shown);
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), table);
  EXPECT_EQ(tree.read("DATA/TUMBRELA/KL_001/a.txt"), "1");
  EXPECT_EQ(refusal.archive_is_a_file, tree.exists("ARHIVA"));
  EXPECT_FALSE(std::filesystem::is_directory(tree / "ARHIVA"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunRefusedTest,
    ::testing::Values(
        RefusalCase{"ArchiveFolderIsAFile", nullptr, true,
                    "Ne mogu pisati u mapu arhive @\\ARHIVA. Brisanje nije pokrenuto."},
        RefusalCase{"ArchiveFolderWithoutParent", "[Arhiva]\r\nMapa=NEMA/ARHIVA\r\n", false,
                    "Ne mogu pisati u mapu arhive @\\NEMA/ARHIVA. Brisanje nije pokrenuto."},
        RefusalCase{
            "UnknownKey", "; postavke\r\n[Arhiva]\r\nBoja=plava\r\n", false,
            "Neispravan redak u datoteci @\\Delvoka.ini, redak 3: Boja=plava. Brisanje nije pokrenuto."},
        RefusalCase{
            "SwitchNeitherOneNorZero", "[Arhiva]\nUkljucena=da\n", false,
            "Neispravan redak u datoteci @\\Delvoka.ini, redak 2: Ukljucena=da. Brisanje nije pokrenuto."},
        RefusalCase{
            "LineOfNoKind", "[Arhiva]\r\nMapa=ARHIVA\r\n\r\nsamo tekst\r\n", false,
            "Neispravan redak u datoteci @\\Delvoka.ini, redak 4: samo tekst. Brisanje nije pokrenuto."},
        RefusalCase{
            "SectionNotClosed", "[Arhiva\r\nUkljucena=1\r\n", false,
            "Neispravan redak u datoteci @\\Delvoka.ini, redak 1: [Arhiva. Brisanje nije pokrenuto."}),
    [](const auto& info) { return std::string(info.param.name); });

// Settings the office may write: where the archives go. Other sections belong to other
// settings; names and keys are taken in any case, blanks around them; the file as
// Notepad saves it, in UTF-8 with or without a byte order mark, or in Windows-1250.
struct FolderSetting {
  const char* name;
  const char* settings;
  const char* folder;  // where the archives go, UTF-8
};
void PrintTo(const FolderSetting& c, std::ostream* out) { *out << c.name; }

class SettingsFolderTest : public PurgeWithArchiveTest, public ::testing::WithParamInterface<FolderSetting> {};

TEST_P(SettingsFolderTest, NamesTheFolder) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi", true}});
  client_file("TUMBRELA/KL_001/a.txt", "1");
  client_file("TUMBRELA/KL_002/b.txt", "2");
  tree.make_dirs("POHRANA");
  tree.write("Delvoka.ini", GetParam().settings);
  boxes.queue_answer(true);
  purge();
  const std::string folder = GetParam().folder;
  EXPECT_TRUE(tree.exists(folder + "/" + archive_of(1, "Prvi"))) << testing::PrintToString(log_utf8());
  EXPECT_TRUE(tree.exists(folder + "/" + archive_of(2, "Drugi")));
  EXPECT_FALSE(tree.exists("ARHIVA"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFolderTest,
    ::testing::Values(
        FolderSetting{"OtherSectionsCaseAndBlanks",
                      "[Drugo]\r\nBoja=plava\r\n[arhiva]\r\n  Mapa = POHRANA/STARI \r\n# kraj\r\n", "POHRANA/STARI"},
        FolderSetting{"Utf8WithByteOrderMark", "\xEF\xBB\xBF[Arhiva]\r\nMapa=POHRANA/Čuvanje\r\n", "POHRANA/Čuvanje"},
        FolderSetting{"Windows1250", "[Arhiva]\r\nMapa=POHRANA/\xC8uvanje \x9Aifri\r\n", "POHRANA/Čuvanje šifri"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PurgeWithArchiveTest, SettingsSwitchArchivesOff) {
  write_client_table({{3, "Treći", true}});
  client_file("TUMBRELA/KL_003/c.txt", "3");
  tree.write("Delvoka.ini", "[Arhiva]\r\nUkljucena=0\r\n");
  boxes.queue_answer(true);
  purge();
  EXPECT_TRUE(logged("Klijent:3 Treći je pobrisan"));
  EXPECT_FALSE(tree.exists("DATA/TUMBRELA/KL_003"));
  EXPECT_FALSE(tree.exists("ARHIVA"));
}

// A file on a disk that is full: every write fails with 112.
class FullDiskFile final : public os::FileWrapper {
 public:
  using os::FileWrapper::FileWrapper;
  os::Result<std::size_t> write_at(std::uint64_t, const void*, std::size_t) override {
    return os::Result<std::size_t>::failure(os::code::disk_full);
  }
};

// The tool's platform, with the archive of one client on a full disk, or one file of a
// client folder that cannot be opened for reading.
class ArchiveFaults final : public os::PlatformWrapper {
 public:
  explicit ArchiveFaults(os::Platform& tool) : os::PlatformWrapper(tool) {}
  std::string full_for;  // how the name of client 1's file on a full disk ends, "" for none
  app_testing::FolderChanges changes;
  os::Result<os::File> open_file(const std::string& path, os::Access access, os::Share share,
                                 os::Disposition disposition) override {
    auto opened = os::PlatformWrapper::open_file(path, access, share, disposition);
    if (!opened.ok() || full_for.empty() || path.find("KL_001_") == std::string::npos ||
        !path.ends_with(full_for))
      return opened;
    return os::File(std::make_unique<FullDiskFile>(std::move(opened.value())));
  }
  os::Result<os::Folder> open_folder(const std::string& path) override {
    return app_testing::SeamFolder::wrap(os::PlatformWrapper::open_folder(path), "", changes);
  }
  // Called instead of a pause, with its length.
  std::function<void(int milliseconds)> pause;
  void sleep_ms(int milliseconds) override {
    if (pause) return pause(milliseconds);
    os::PlatformWrapper::sleep_ms(milliseconds);
  }
};

struct ArchiveFailureCase {
  const char* name;
  const char* full;  // how client 1's file on a full disk ends: its archive, or its record table
  const char* why;   // the reason its log line gives
};
void PrintTo(const ArchiveFailureCase& c, std::ostream* out) { *out << c.name; }

class ArchiveFailureTest : public PurgeWithArchiveTest,
                           public ::testing::WithParamInterface<ArchiveFailureCase> {};

// A client whose archive cannot be made loses nothing; the run goes on with the next.
TEST_P(ArchiveFailureTest, TheClientLosesNothingAndTheRunGoesOn) {
  const ArchiveFailureCase& c = GetParam();
  write_client_table({{1, "Prvi", true}, {2, "Drugi", true}});
  client_file("TUMBRELA/KL_001/tajna.txt", "1");
  client_file("BELTIX/KL_001/knjiga.txt", "1b");
  client_file("TUMBRELA/KL_002/b.txt", "2");
  ArchiveFaults faults(seams);
  if (c.full != nullptr) {
    faults.full_for = c.full;
  } else {
    faults.changes.open_for_reading = [](const std::string&, const std::string& name) {
      return name == "tajna.txt" ? std::optional<os::WinCode>(os::code::access_denied) : std::nullopt;
    };
  }
  os::ScopedPlatform use_faults(faults);
  boxes.queue_answer(true);

  purge();

  EXPECT_TRUE(logged("Klijent:1 Prvi nije arhiviran: " + std::string(c.why) + "; mape se ne brišu"))
      << testing::PrintToString(log_utf8());
  EXPECT_TRUE(logged("GRESKA! Klijent:1 Prvi NIJE pobrisan"));
  EXPECT_TRUE(logged("Klijent:2 Drugi je pobrisan, arhiva " + archive_of(2, "Drugi")));
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi", true}}));
  EXPECT_EQ(tree.read("DATA/TUMBRELA/KL_001/tajna.txt"), "1");
  EXPECT_EQ(tree.read("DATA/BELTIX/KL_001/knjiga.txt"), "1b");
  EXPECT_FALSE(tree.exists("DATA/TUMBRELA/KL_002"));
  // Nothing of the failed archive is left, under its name or a temporary one.
  EXPECT_EQ(archives(), std::vector<std::string>{archive_of(2, "Drugi")});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveFailureTest,
    ::testing::Values(ArchiveFailureCase{"DiskFullUnderTheArchive", ".zip.tmp", "disk je pun"},
                      ArchiveFailureCase{"DiskFullUnderTheRecordTable", ".zip.dbf",
                                         "ne mogu zapisati zapis klijenta (klijent.dbf)"},
                      ArchiveFailureCase{"FileCannotBeRead", nullptr,
                                         "ne mogu pročitati TUMBRELA/KL_001/tajna.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file of zeros so large that its client's whole archive inflates over a thousandfold:
// the restore takes such an archive for a ZIP bomb and refuses it, so the client keeps
// everything and no archive of it is left.
TEST_F(PurgeWithArchiveTest, AnArchiveTheRestoreWouldTakeForABombKeepsTheClient) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi", true}});
  tree.make_dirs("DATA/TUMBRELA/KL_001");
  {
    auto zeros = os::platform().open_file(tree / "DATA/TUMBRELA/KL_001/nule.dbf", os::Access::read_write,
                                          os::Share::shared, os::Disposition::create_always);
    ASSERT_TRUE(zeros.ok());
    ASSERT_EQ(zeros.value()->truncate(std::uint64_t{256} << 20), os::code::ok);
  }
  client_file("TUMBRELA/KL_002/b.txt", "2");
  boxes.queue_answer(true);

  purge();

  const std::vector<std::string> lines = log_utf8();
  const std::string kept = stamped("Klijent:1 Prvi nije arhiviran: klijent se iz arhive ne bi mogao vratiti: "
                                   "compression ratio too high");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(kept); }),
            1)
      << testing::PrintToString(lines);
  EXPECT_TRUE(logged("Klijent:2 Drugi je pobrisan, arhiva " + archive_of(2, "Drugi")));
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi", true}}));
  EXPECT_EQ(std::filesystem::file_size(tree / "DATA/TUMBRELA/KL_001/nule.dbf"), std::uint64_t{256} << 20);
  EXPECT_EQ(archives(), std::vector<std::string>{archive_of(2, "Drugi")});
}

// An archive is never replaced: a second archive of a client within the same second (a
// run started again at once after one that was cut short) takes the next second's name.
TEST_F(PurgeWithArchiveTest, AnArchiveOfTheSameSecondIsKeptAndTheNextSecondNamesTheNewOne) {
  write_client_table({{1, "Prvi", true}});
  client_file("TUMBRELA/KL_001/a.txt", "1");
  const std::string earlier = archive_of(1, "Prvi");
  tree.write("ARHIVA/" + earlier, "arhiva prekinutog brisanja");
  ArchiveFaults clock(seams);
  int pauses = 0;
  clock.pause = [&](int) {
    ++pauses;
    ++seams.now.second;
  };
  os::ScopedPlatform use_clock(clock);
  boxes.queue_answer(true);

  purge();

  const std::string later = format::file_name(1, {2015, 3, 5, 14, 7, 10, 0}, "Prvi");
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(archives(), (std::vector<std::string>{earlier, later}));
  EXPECT_EQ(tree.read("ARHIVA/" + earlier), "arhiva prekinutog brisanja");
  // The log's clock has moved on too.
  EXPECT_NE(tree.read("Delvoka.log").find(" : Klijent:1 Prvi je pobrisan, arhiva " + later + "\t"),
            std::string::npos);
  EXPECT_EQ(read_client_table(), std::vector<ClientInTable>{});
}

}  // namespace
