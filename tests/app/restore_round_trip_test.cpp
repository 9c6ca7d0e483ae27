// restore(archive(tree)) is the tree: a table of client folders, each archived here as
// the purge archives a client (the archive writer, sadrzaj.txt, klijent.dbf written by the
// engine), restored by the console program into a tree without the client, and found
// there with every name, byte, time and read-only attribute, and the record's fields.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>

#include "app/archive_format.h"
#include "app/client_table.h"
#include "engine/db.h"
#include "runtime/text/codepage.h"
#include "runtime/zip/writer.h"
#include "tests/app/restore_fixture.h"
#include "tests/support/host.h"

namespace {

using app_testing::RestoreTest;
using testing_support::piped_text;

// Client 7 is spelled KL_007 in folder names and in the archive's name.
constexpr long long client = 7;
// 2026-12-17 20:30:15 becomes "20261217-203015" in the archive name the test expects in the output
// and in --archives.
const os::LocalDateTime archived{2026, 12, 17, 20, 30, 15, 0};

// An entry of a client folder: a file's bytes, or a folder (nullptr).
struct Laid {
  std::string path;  // below DATA ("FIZO/KL_007/a.txt"), UTF-8
  // nullptr lays a folder; "" lays a zero-byte file.
  const char* bytes;
  bool read_only = false;
};

// One round-trip case: a name for gtest and the entries laid under source/.
struct ClientTree {
  const char* name;
  std::vector<Laid> entries;
};

void PrintTo(const ClientTree& tree, std::ostream* out) { *out << tree.name; }

// Components of a few letters: forty levels still fit the 260 characters std::filesystem
// reaches under Wine, which this test reads the tree with.
std::string deep_path(int depth) {
  // Depth 2 gives "ZORP/KL_007/r0/r1"; each level adds at most four characters.
  std::string path = "ZORP/KL_007";
  for (int level = 0; level < depth; ++level) path += "/r" + std::to_string(level);
  return path;
}

// The record as the table held it, its mark set as the purge left it.
std::vector<rt::Value> client_fields() {
  // Nine fields in the layout's order; the name is converted to cp1250 for the engine, and the
  // last field, the mark, is true.
  return {rt::Value(rt::Number::integer(client, 4)),
          rt::Value(rt::Date::from_ymd(2019, 3, 4)),
          rt::Value(rt::utf8_to_cp1250("Sedmi Đuro Šarić")),
          rt::Value("Ilica 7"),
          rt::Value("2360000-77"),
          rt::Value(""),
          rt::Value("01 777"),
          rt::Value("B"),
          rt::Value(true)};
}

// Seeding with crc32(0, nullptr, 0) gives zlib's starting CRC, so the result is the plain CRC-32
// of the bytes that sadrzaj.txt lists.
std::uint32_t crc_of(const std::string& bytes) {
  return static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                                          static_cast<uInt>(bytes.size())));
}

class RoundTripTest : public RestoreTest, public ::testing::WithParamInterface<ClientTree> {
 protected:
  std::string source() const { return tree / "source"; }

  // Lays the client's folders out under source/, each entry with a time of its own.
  void lay_out() {
    // A copy, since the list is re-sorted below.
    std::vector<Laid> entries = GetParam().entries;
    for (const Laid& laid : entries) {
      const std::string path = source() + "/" + laid.path;
      if (laid.bytes == nullptr)
        std::filesystem::create_directories(testing_support::as_path(path));
      else
        tree.write("source/" + laid.path, laid.bytes);
    }
    // Deepest first: a time set inside a folder would move the folder's own again.
    std::sort(entries.begin(), entries.end(), [](const Laid& a, const Laid& b) { return a.path > b.path; });
    // The first entry gets 1500003601 and each later one 3601 seconds more, so no two entries
    // share a time and a time put on the wrong entry shows.
    std::int64_t when = 1500000000;
    for (const Laid& laid : entries) {
      const std::filesystem::path path = testing_support::as_path(source() + "/" + laid.path);
      // Times are set through the parent folder by the entry's own name.
      auto folder = os::platform().open_folder(testing_support::utf8_of(path.parent_path()));
      ASSERT_TRUE(folder.ok()) << laid.path;
      ASSERT_EQ(folder.value()->set_entry_time_and_read_only(testing_support::utf8_of(path.filename()), {when += 3601, 0},
                                                             laid.read_only),
                os::code::ok)
          << laid.path;
    }
  }

  // klijent.dbf as the engine writes a one-record table of the client table's layout.
  std::string record_table() {
    // The table is built in area 9 and area 1 is selected again after; the file is removed so
    // nothing is left beside DATA.
    const std::string path = tree / "zapis.dbf";
    EXPECT_TRUE(db::DBCREATE(path, delvoka::current_layout()));
    db::DBSELECTAREA(9);
    EXPECT_TRUE(db::DBUSEAREA(false, {}, path, std::string("ZAPIS"), false));
    db::DBAPPEND();
    const std::vector<rt::Value> fields = client_fields();
    for (std::size_t i = 0; i < fields.size(); ++i) db::FIELDPUT(static_cast<long long>(i) + 1, fields[i]);
    db::DBCLOSEAREA();
    db::DBSELECTAREA(1);
    std::string bytes = tree.read("zapis.dbf");
    std::filesystem::remove(path);
    return bytes;
  }

  // Records both the local time and the exact seconds, so the archive can give back the time to
  // the second.
  static zip::EntryInfo info_of(const std::string& name, const std::string& path, zip::EntryKind kind) {
    auto described = os::platform().stat_entry(path);
    EXPECT_TRUE(described.ok()) << path;
    return zip::EntryInfo{name, kind, zip::EntryTime{described->modified, described->modified_exact.seconds},
                          (described->attributes & os::attr_readonly) != 0};
  }

  // Archives every client folder under source/ into ARHIVA, as the purge would.
  std::string archive() {
    tree.make_dirs("ARHIVA");
    const std::string path =
        tree / ("ARHIVA/" + delvoka::archive_format::file_name(client, archived, "Sedmi"));
    auto writer = zip::ArchiveWriter::create(path);
    EXPECT_TRUE(writer.ok());
    delvoka::archive_format::Contents contents{client, "Sedmi Đuro Šarić", archived, "STANICA",
                                               "ana",  "delvoka 1.1",      {}};
    std::vector<std::filesystem::path> all;
    // Sorting makes the order stable and puts each folder before the entries inside it, since a
    // path sorts before any path it is a prefix of.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(testing_support::as_path(source())))
      all.push_back(entry.path());
    std::sort(all.begin(), all.end());
    for (const std::filesystem::path& entry : all) {
      const std::string name = testing_support::utf8_of(std::filesystem::relative(entry, testing_support::as_path(source())));
      if (name.find('/') == std::string::npos) continue;  // the module folders are the tree's own
      if (std::filesystem::is_directory(entry)) {
        EXPECT_TRUE(writer.value()->add_folder(info_of(name, testing_support::utf8_of(entry), zip::EntryKind::folder)).ok())
            << name;
        continue;
      }
      const zip::EntryInfo info = info_of(name, testing_support::utf8_of(entry), zip::EntryKind::file);
      const std::string bytes = testing_support::read_file(testing_support::utf8_of(entry));
      EXPECT_TRUE(writer.value()->add_bytes(info, bytes).ok()) << name;
      // sadrzaj.txt lists files only: name, size, local time and CRC; folders are absent from it.
      contents.files.push_back({name, bytes.size(), info.modified.local, crc_of(bytes)});
    }
    // The two top-level files carry the archive's time with no exact seconds, after every client
    // entry.
    const zip::EntryTime now{archived, std::nullopt};
    EXPECT_TRUE(
        writer.value()->add_bytes({"klijent.dbf", zip::EntryKind::file, now, false}, record_table()).ok());
    EXPECT_TRUE(writer.value()
                    ->add_bytes({"sadrzaj.txt", zip::EntryKind::file, now, false},
                                delvoka::archive_format::write_contents(contents))
                    .ok());
    EXPECT_TRUE(writer.value()->finish().ok());
    return path;
  }

  // The field bytes of the client table's last record.
  std::vector<std::string> last_record_bytes() {
    std::vector<std::string> fields;
    db::DBSELECTAREA(9);
    EXPECT_TRUE(db::DBUSEAREA(false, {}, tree / "DATA/klijenti.dbf", std::string("CITAJ"), true, true));
    // The restore appends the client's record, so it is the last one.
    db::DBGOTO(db::LASTREC());
    for (long long position = 1; position <= db::FCOUNT(); ++position)
      fields.push_back(db::field_bytes(position));
    db::DBCLOSEAREA();
    db::DBSELECTAREA(1);
    return fields;
  }

  // Combines FIZO's and ZORP's KL_007 contents under a module prefix, plus each client folder's
  // own state keyed by the bare module name, since tree_state leaves its root out. A module
  // without the folder is skipped in both trees alike.
  std::map<std::string, app_testing::EntryState> client_folders(const std::string& top) {
    std::map<std::string, app_testing::EntryState> state;
    for (const char* module : {"FIZO", "ZORP"}) {
      const std::string folder = top + "/" + module + "/KL_007";
      if (!std::filesystem::exists(folder)) continue;
      for (auto& [name, entry] : app_testing::tree_state(folder))
        state[std::string(module) + "/" + name] = entry;
      auto self = os::platform().stat_entry(folder);
      state[module] = {true, "", self->modified_exact.seconds, (self->attributes & os::attr_readonly) != 0};
    }
    return state;
  }
};

TEST_P(RoundTripTest, GivesTheTreeAndTheRecordBack) {
  lay_out();
  const std::string path = archive();
  // Answered by --yes; status 0 means the restore went through.
  const std::string output = restore(path, 0);
  EXPECT_NE(output.find(piped_text(
                "Klijent:7 Sedmi Đuro Šarić je vraćen iz arhive KL_007_20261217-203015_Sedmi.zip")),
            std::string::npos)
      << output;
  // source/ still holds what lay_out made, so it is the expected tree.
  const auto wanted = client_folders(source());
  ASSERT_FALSE(wanted.empty());
  EXPECT_EQ(client_folders(tree / "DATA"), wanted);
  std::vector<std::string> fields = last_record_bytes();
  ASSERT_EQ(fields.size(), 9u);
  // The restore clears the mark; setting "T" back lets the remaining fields be compared with
  // client_fields, whose mark is true.
  EXPECT_EQ(fields[8], "F") << "the mark is cleared";
  fields[8] = "T";
  db::DBSELECTAREA(9);
  // The expected bytes come from the engine writing the same values into a fresh table of the same
  // layout, not from hand-written bytes.
  ASSERT_TRUE(db::DBCREATE(tree / "zapis.dbf", delvoka::current_layout(), {}, rt::Value(false)));
  db::DBAPPEND();
  const std::vector<rt::Value> values = client_fields();
  for (std::size_t i = 0; i < values.size(); ++i) db::FIELDPUT(static_cast<long long>(i) + 1, values[i]);
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(fields[i], db::field_bytes(static_cast<long long>(i) + 1)) << "field " << i + 1;
  db::DBCLOSEAREA();
  db::DBSELECTAREA(1);
}

// Cases cover empty folders, Croatian names, read-only files and folders (a client folder among
// them), zero-byte files, and a chain forty folders deep.
INSTANTIATE_TEST_SUITE_P(
    Trees, RoundTripTest,
    ::testing::Values(
        ClientTree{"EmptyFolders",
                   {{"FIZO/KL_007", nullptr},
                    {"FIZO/KL_007/prazna", nullptr},
                    {"FIZO/KL_007/a/b/c", nullptr},
                    {"ZORP/KL_007", nullptr}}},
        ClientTree{"CroatianNames",
                   {{"FIZO/KL_007", nullptr},
                    {"FIZO/KL_007/Račun čćžšđ ČĆŽŠĐ.txt", "račun"},
                    {"FIZO/KL_007/Šifre", nullptr},
                    {"FIZO/KL_007/Šifre/Žiro.dbf", "žiro"}}},
        ClientTree{"ReadOnlyFilesAndFolders",
                   {{"FIZO/KL_007", nullptr},
                    {"FIZO/KL_007/zakljucano.dbf", "samo za čitanje", true},
                    {"FIZO/KL_007/stari", nullptr, true},
                    {"FIZO/KL_007/stari/a.txt", "a", true},
                    {"ZORP/KL_007", nullptr, true},
                    {"ZORP/KL_007/b.txt", "b"}}},
        ClientTree{
            "ZeroByteFiles",
            {{"FIZO/KL_007", nullptr}, {"FIZO/KL_007/prazno.dbf", ""}, {"FIZO/KL_007/x/prazno.txt", ""}}},
        ClientTree{
            "DeepNesting",
            {{"ZORP/KL_007", nullptr}, {deep_path(40), nullptr}, {deep_path(40) + "/dno.txt", "dno"}}}),
    [](const ::testing::TestParamInfo<ClientTree>& info) { return std::string(info.param.name); });

// --archives lists only files named like an archive this tool writes, with the client number
// right-aligned, the date as dd.mm.yyyy hh:mm:ss and the size in bytes. A stray text file, an
// unpadded number and a folder with an archive's name are left out.
TEST_F(RestoreTest, ArchivesListsEachClientArchiveAndNothingElse) {
  tree.write("ARHIVA/KL_007_20261217-203015_Sedmi.zip", std::string(1234, 'z'));
  tree.write("ARHIVA/KL_012_20250102-030405_klijent.zip", std::string(56, 'z'));
  tree.write("ARHIVA/popis.txt", "not an archive");
  tree.write("ARHIVA/KL_7_20261217-203015_Sedmi.zip", "a name this tool never gives");
  tree.make_dirs("ARHIVA/KL_009_20261217-203015_mapa.zip");
  const std::string output = run({"--archives"});
  EXPECT_NE(output.find("    7  KL_007_20261217-203015_Sedmi.zip  17.12.2026 20:30:15  1234\n"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("   12  KL_012_20250102-030405_klijent.zip  02.01.2025 03:04:05  56\n"),
            std::string::npos)
      << output;
  for (const char* skipped : {"popis.txt", "KL_7_", "KL_009"})
    EXPECT_EQ(output.find(skipped), std::string::npos) << skipped << "\n" << output;
}

}  // namespace
