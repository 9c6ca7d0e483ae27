// The purge's archive and the restore at the sizes a plain ZIP cannot count, both through
// the console program: a client of 70,000 files (more entries than the end record holds)
// and a client with a sparse file over 4 GiB (larger than a header's size field) go into
// their archives and come back as they were.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/folder_removal.h"
#include "runtime/os/os.h"
#include "tests/app/restore_fixture.h"
#include "tests/zip/big_file.h"

namespace {

using app_testing::ClientInTable;
using app_testing::EntryState;
using app_testing::RestoreTest;

class BigRestoreTest : public RestoreTest {
 protected:
  void SetUp() override {
    RestoreTest::SetUp();
    std::filesystem::remove(tree / "Delvoka.ini");  // archives on, in ARHIVA
    write_client_table({{1, "Prvi", true}, {2, "Drugi"}});
    tree.write("DATA/FIZO/KL_002/ostaje.txt", "2");
  }

  // Purges the marked client and restores it from its one archive.
  void purge_and_restore() {
    run({"--purge", "--yes"});
    ASSERT_FALSE(tree.exists("DATA/FIZO/KL_001"));
    std::vector<std::string> archives;
    for (const auto& entry : std::filesystem::directory_iterator(tree / "ARHIVA"))
      archives.push_back(testing_support::utf8_of(entry.path()));
    ASSERT_EQ(archives.size(), 1u);
    restore(archives.front(), 0);
    EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{2, "Drugi"}, {1, "Prvi"}}));
  }
};

// 70,200 files: thirteen client folders of 54 folders of 100 files each.
TEST_F(BigRestoreTest, SeventyThousandFilesComeBack) {
  for (const char* module : delvoka::module_folders)
    for (int folder = 0; folder < 54; ++folder)
      for (int file = 0; file < 100; ++file)
        tree.write(std::string("DATA/") + module + "/KL_001/m" + std::to_string(folder) + "/s" +
                       std::to_string(file) + ".dbf",
                   std::string(module) + std::to_string(folder * 100 + file));
  auto before = data_state();
  before.erase("klijenti.dbf");

  purge_and_restore();

  auto after = data_state();
  after.erase("klijenti.dbf");
  EXPECT_EQ(after.size(), before.size());
  EXPECT_TRUE(after == before);  // not printed: 70,000 entries
}

constexpr std::uint64_t over_4_gib = (std::uint64_t{4} << 30) + 12345;

// An entry as the test compares it, a file's bytes by their count and CRC-32: a file over
// 4 GiB is not read into memory.
EntryState state_of(const std::string& path) {
  EntryState state;
  auto described = os::platform().stat_entry(path);
  EXPECT_TRUE(described.ok()) << path;
  if (!described.ok()) return state;
  state.modified = described->modified_exact.seconds;
  state.read_only = (described->attributes & os::attr_readonly) != 0;
  state.folder = (described->attributes & os::attr_directory) != 0;
  if (state.folder) return state;
  auto file =
      os::platform().open_file(path, os::Access::read, os::Share::shared, os::Disposition::open_existing);
  EXPECT_TRUE(file.ok()) << path;
  if (!file.ok()) return state;
  std::vector<unsigned char> buffer(4 << 20);
  uLong crc = crc32(0, nullptr, 0);
  std::uint64_t size = 0;
  for (;;) {
    auto read = file.value()->read_at(size, buffer.data(), buffer.size());
    EXPECT_TRUE(read.ok()) << path;
    if (!read.ok() || read.value() == 0) break;
    crc = crc32(crc, buffer.data(), static_cast<uInt>(read.value()));
    size += read.value();
  }
  state.bytes = std::to_string(size) + " bytes, CRC-32 " + std::to_string(crc);
  return state;
}

TEST_F(BigRestoreTest, AFileOverFourGibComesBack) {
  const std::string folder = tree / "DATA/BELTIX/KL_001";
  tree.write("DATA/BELTIX/KL_001/mala.txt", "mala");
  // Noise in its holes keeps the archive within the thousandfold the restore takes, and
  // shows a piece put back in the wrong place.
  ASSERT_TRUE(zip_testing::make_sparse_file(folder + "/VELIKA.DBF", over_4_gib));
  {
    auto opened = os::platform().open_folder(folder);
    ASSERT_TRUE(opened.ok());
    ASSERT_EQ(opened.value()->set_entry_time_and_read_only("VELIKA.DBF", {1401616800, 0}, false), os::code::ok);
  }
  std::map<std::string, EntryState> before;
  for (const char* entry : {"", "/VELIKA.DBF", "/mala.txt"}) before[entry] = state_of(folder + entry);
  ASSERT_EQ(before["/VELIKA.DBF"].bytes.substr(0, before["/VELIKA.DBF"].bytes.find(' ')),
            std::to_string(over_4_gib));

  purge_and_restore();

  for (const auto& [entry, state] : before) EXPECT_EQ(state_of(folder + entry), state) << entry;
  const auto entries = std::filesystem::directory_iterator(testing_support::as_path(folder));
  EXPECT_EQ(std::distance(begin(entries), end(entries)), 2);
}

}  // namespace
