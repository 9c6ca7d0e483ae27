// The console program's purge with archives: where they go for one run, the refusals
// before its question, and every archive it leaves read by four unzippers that share no
// code with the writer (POSIX: the readers are this host's programs).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/text/codepage.h"
#include "tests/app/console_fixture.h"
#include "tests/support/child.h"

namespace {

using app_testing::ClientInTable;
using app_testing::ConsoleTest;
using testing_support::ChildProcess;

// The readers, each given the archive's path last; each ends with 0 only for an archive
// it reads whole (every entry's data against its CRC).
const std::vector<std::vector<std::string>> readers = {
    {"/usr/bin/python3", "-c",
     "import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1]) as z:\n  sys.exit(1 if z.testzip() else 0)"},
    {"/usr/bin/unzip", "-tqq"},
    {"/usr/bin/bsdtar", "-tf"},
    {"/usr/bin/7z", "t", "-bd"},
};

struct ConsoleArchiveCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* settings;    // Delvoka.ini, or nullptr for none
  bool archive_is_a_file;  // a plain file named ARHIVA
  int status;
  const char* archive_folder;  // where the three archives must lie, or nullptr for none anywhere
  const char* said;            // a line of the output ("@" for the tree's path)
  bool clients_go;
};
void PrintTo(const ConsoleArchiveCase& c, std::ostream* out) { *out << c.name; }

class ConsoleArchiveTest : public ConsoleTest, public ::testing::WithParamInterface<ConsoleArchiveCase> {
 protected:
  std::vector<std::string> zip_files(const std::string& folder) const {
    std::vector<std::string> names;
    if (!std::filesystem::is_directory(tree / folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(tree / folder))
      names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_P(ConsoleArchiveTest, ArchivesWhereTheRunSays) {
  const ConsoleArchiveCase& c = GetParam();
  write_client_table({{1, "Prvi", true}, {2, "Đurđa Šimić", true}, {3, "Treći", true}, {4, "Četvrti"}});
  tree.write("DATA/TUMBRELA/KL_001/knjiga.dbf", std::string(20000, 'k'));
  tree.write("DATA/FIZO/KL_002/2015/Računi/siječanj.txt", "Đurđa");
  tree.make_dirs("DATA/FIZO/KL_002/prazna");
  tree.write("DATA/BELTIX/KL_003/nula.txt", "");
  tree.write("DATA/ZORP/KL_004/ostaje.txt", "4");
  tree.make_dirs("POHRANA");
  std::filesystem::remove(tree / "Delvoka.ini");
  if (c.settings != nullptr) tree.write("Delvoka.ini", c.settings);
  if (c.archive_is_a_file) tree.write("ARHIVA", "ne mapa");

  std::vector<std::string> arguments = c.arguments;
  const std::string output = run(arguments, c.status);

  std::string said = c.said;
  if (const std::size_t at = said.find('@'); at != std::string::npos) said.replace(at, 1, tree.path());
  EXPECT_NE(output.find(said), std::string::npos) << output;
  for (const char* folder : {"ARHIVA", "POHRANA"}) {
    const std::vector<std::string> found = zip_files(folder);
    if (c.archive_folder == nullptr || std::string(folder) != c.archive_folder) {
      EXPECT_TRUE(found.empty()) << folder;
      continue;
    }
    ASSERT_EQ(found.size(), 3u) << folder;
    for (const std::string& name : found) {
      for (std::vector<std::string> reader : readers) {
        reader.push_back(tree / (std::string(folder) + "/" + name));
        ChildProcess program(reader);
        const std::string said_by_reader = program.read_all();
        EXPECT_EQ(program.wait(), 0) << reader[0] << " " << name << "\n" << said_by_reader;
      }
    }
  }
  if (c.clients_go) {
    EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{4, "Četvrti"}}));
    EXPECT_FALSE(tree.exists("DATA/FIZO/KL_002"));
  } else {
    EXPECT_EQ(read_client_table().size(), 4u);
    EXPECT_EQ(tree.read("DATA/FIZO/KL_002/2015/Računi/siječanj.txt"), "Đurđa");
  }
  EXPECT_EQ(std::filesystem::is_directory(tree / "ARHIVA"),
            c.archive_folder != nullptr && std::string(c.archive_folder) == "ARHIVA");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ConsoleArchiveTest,
    ::testing::Values(ConsoleArchiveCase{"ThreeClients",
                                         {"--purge", "--yes"},
                                         nullptr,
                                         false,
                                         0,
                                         "ARHIVA",
                                         "Arhiva se sprema u: @\\ARHIVA",
                                         true},
                      ConsoleArchiveCase{"FolderForOneRun",
                                         {"--purge", "--yes", "--archive-dir", "POHRANA"},
                                         "[Arhiva]\nMapa=ARHIVA\n",
                                         false,
                                         0,
                                         "POHRANA",
                                         "Arhiva se sprema u: @\\POHRANA",
                                         true},
                      ConsoleArchiveCase{"NoArchiveForOneRun",
                                         {"--purge", "--yes", "--no-archive"},
                                         nullptr,
                                         false,
                                         0,
                                         nullptr,
                                         "Završeno.",
                                         true},
                      ConsoleArchiveCase{"DryRunMakesNoFolder",
                                         {"--purge", "--dry-run"},
                                         nullptr,
                                         false,
                                         0,
                                         nullptr,
                                         "Arhiva se sprema u: @\\ARHIVA",
                                         false},
                      ConsoleArchiveCase{"ArchiveFolderIsAFile",
                                         {"--purge", "--yes"},
                                         nullptr,
                                         true,
                                         2,
                                         nullptr,
                                         "Ne mogu pisati u mapu arhive @\\ARHIVA. Brisanje nije pokrenuto.",
                                         false},
                      ConsoleArchiveCase{"SettingsMalformed",
                                         {"--purge", "--yes", "--no-archive"},
                                         "[Arhiva]\nUkljucena=2\n",
                                         false,
                                         2,
                                         nullptr,
                                         "Neispravan redak u datoteci @\\Delvoka.ini, redak 2: Ukljucena=2",
                                         false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, ArchiveOptionsThatContradictOrLackAFolderAreRefused) {
  for (const std::vector<std::string>& request :
       {std::vector<std::string>{"--purge", "--yes", "--archive-dir"},
        {"--purge", "--yes", "--archive-dir", ""},
        {"--purge", "--yes", "--no-archive", "--archive-dir", "POHRANA"}})
    run(request, 64);
  EXPECT_FALSE(tree.exists("DATA/klijenti.bck")) << "nothing ran";
  EXPECT_FALSE(tree.exists("ARHIVA"));
}

// The archive folder on a file system that fills up: a small tmpfs of the test's own, in
// a mount namespace of its own (root only). The client whose archive does not fit loses
// nothing and leaves no archive, whole or half written; the run goes on with the next.
TEST_F(ConsoleTest, AFullArchiveDiskKeepsTheClientWhoseArchiveDoesNotFit) {
  if (geteuid() != 0) GTEST_SKIP() << "a tmpfs of the test's own needs root";
  std::filesystem::remove(tree / "Delvoka.ini");  // archives on
  write_client_table({{1, "Prvi", true}, {2, "Drugi", true}});
  std::string noise(256 << 10, '\0');
  std::uint32_t state = 12345;
  for (char& byte : noise) byte = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
  tree.write("DATA/FIZO/KL_001/velika.dbf", noise);  // deflate cannot make it fit in 64 KiB
  tree.write("DATA/MORV/KL_002/mala.txt", "2");
  tree.make_dirs("mala");
  ChildProcess purge({"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                      "mount -t tmpfs -o size=64k delvoka-full \"$0\" || exit 99; \"$@\"; status=$?; "
                      "echo '== ARHIVA'; ls -A \"$0\"; exit $status",
                      tree / "mala", console,
                      "--purge", "--yes", "--archive-dir", tree / "mala"},
                     {{"LC_ALL", testing_support::console_language}}, tree.path());
  const std::string output = purge.read_all();
  EXPECT_EQ(purge.wait(), 2) << output;  // a marked client is left
  const std::string log = rt::cp1250_to_utf8(tree.read("Delvoka.log"));
  EXPECT_NE(log.find("Klijent:1 Prvi nije arhiviran: disk je pun; mape se ne brišu"), std::string::npos) << log;
  EXPECT_TRUE(tree.read("DATA/FIZO/KL_001/velika.dbf") == noise);  // 256 KiB: not printed
  EXPECT_FALSE(tree.exists("DATA/MORV/KL_002"));
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi", true}}));
  // The tmpfs goes with its namespace: what the run left in it was listed before.
  const std::size_t listed = output.find("== ARHIVA\n");
  ASSERT_NE(listed, std::string::npos) << output;
  const std::string left = output.substr(listed + 10);
  EXPECT_TRUE(left.starts_with("KL_002_") && left.ends_with("_Drugi.zip\n") &&
              left.find('\n') == left.size() - 1)
      << left;
}

}  // namespace
