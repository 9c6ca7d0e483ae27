// Archives written and read back: every tree of the table comes back entry for entry and
// byte for byte, with its times and read-only attribute, through the strict reader with
// its default limits; the manifest says what the archive holds; ZIP64 records appear
// exactly where they must. A real folder archived through the layer's files comes back
// as the listing described it, and so does one read through open folders, where a link
// is never read as its target.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "runtime/zip/dos_time.h"
#include "tests/support/child.h"
#include "tests/support/host.h"
#include "tests/support/temp_dir.h"
#include "tests/zip/zip_fixture.h"

namespace {

using testing_support::TempDir;
using zip_testing::Tree;

std::string describe(const zip::Failure& failure) { return failure.describe(); }

class RoundTripTest : public ::testing::TestWithParam<Tree> {
 protected:
  TempDir dir;
};

TEST_P(RoundTripTest, GivesTheTreeBack) {
  const Tree& tree = GetParam();
  const std::string path = dir / (tree.name + ".zip");
  auto manifest = zip_testing::write_tree(tree, path);
  ASSERT_TRUE(manifest.ok()) << describe(manifest.failure());

  os::File file = zip_testing::open_for_reading(path);
  ASSERT_TRUE(file);
  auto reader = zip::ArchiveReader::open(*file);
  ASSERT_TRUE(reader.ok()) << describe(reader.failure());
  EXPECT_EQ(zip_testing::difference(reader.value(), tree), "");
  EXPECT_EQ(zip_testing::has_zip64_end(path), tree.zip64);
  EXPECT_FALSE(dir.exists(tree.name + ".zip.tmp"));

  ASSERT_EQ(manifest->size(), tree.entries.size());
  for (std::size_t n = 0; n < tree.entries.size(); ++n) {
    const zip::ManifestEntry& listed = manifest.value()[n];
    const zip_testing::TreeEntry& wanted = tree.entries[n];
    ASSERT_EQ(listed.info.name, wanted.name);
    EXPECT_EQ(listed.info.kind, wanted.kind) << wanted.name;
    EXPECT_EQ(listed.info.read_only, wanted.read_only) << wanted.name;
    EXPECT_EQ(listed.info.modified.unix_seconds, wanted.modified.unix_seconds) << wanted.name;
    EXPECT_EQ(listed.size, wanted.size) << wanted.name;
    EXPECT_EQ(listed.crc32, reader->entries()[n].crc32) << wanted.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Trees, RoundTripTest, ::testing::ValuesIn(zip_testing::round_trip_trees()),
                         [](const ::testing::TestParamInfo<Tree>& info) { return info.param.name; });

// The archive is the same whatever number of threads compressed it: the pieces come back
// in their order, and one piece compresses the same on any thread.
TEST(WriterThreadsTest, ArchiveBytesDoNotDependOnThreads) {
  TempDir dir;
  const Tree tree = zip_testing::round_trip_trees()[6];
  ASSERT_EQ(tree.name, "pieces_and_times");
  std::string first;
  for (unsigned threads : {0u, 1u, 3u}) {
    zip::WriterOptions options;
    options.threads = threads;
    const std::string path = dir / ("t" + std::to_string(threads) + ".zip");
    auto written = zip_testing::write_tree(tree, path, options);
    ASSERT_TRUE(written.ok()) << describe(written.failure());
    const std::string bytes = testing_support::read_file(path);
    if (first.empty()) first = bytes;
    EXPECT_TRUE(bytes == first) << threads << " threads";
  }
}

// A folder on disk archived as the purge will (add_listed_folder): it comes back as the
// layer listed it.
class RealFolderTest : public ::testing::Test {
 protected:
  TempDir dir;
  const std::int64_t when = 1609502523;  // 2021-01-01 12:02:03 UTC
  // The entries of the folder below, in the layer's listing order.
  const std::vector<std::string> archived_names{
      "KL_007/",        "KL_007/2019/",    "KL_007/2019/EMPTY.CDX", "KL_007/2019/RACUNI.DBF",
      "KL_007/PRAZNA/", "KL_007/ZAKLJ.DBF"};

  void SetUp() override {
    dir.write("KL_007/ZAKLJ.DBF", std::string(70000, 'z') + "end");
    dir.write("KL_007/2019/RACUNI.DBF", "records");
    dir.write("KL_007/2019/EMPTY.CDX", "");
    dir.make_dirs("KL_007/PRAZNA");
    for (const char* path : {"KL_007/ZAKLJ.DBF", "KL_007/2019/RACUNI.DBF", "KL_007/2019/EMPTY.CDX"}) {
      const auto at = std::chrono::sys_seconds(std::chrono::seconds(when));
      std::filesystem::last_write_time(dir / path, std::chrono::file_clock::from_sys(at));
    }
    testing_support::make_read_only(dir / "KL_007/2019/RACUNI.DBF");
  }

  // Finishes the archive and opens it again with the strict reader.
  void finish_and_read_back(zip::ArchiveWriter& writer) {
    auto finished = writer.finish();
    ASSERT_TRUE(finished.ok()) << describe(finished.failure());
    manifest = std::move(finished.value());
    archive_file = zip_testing::open_for_reading(dir / "KL_007.zip");
    auto opened = zip::ArchiveReader::open(*archive_file);
    ASSERT_TRUE(opened.ok()) << describe(opened.failure());
    reader.emplace(std::move(opened.value()));
  }

  zip::Manifest manifest;
  os::File archive_file;
  std::optional<zip::ArchiveReader> reader;
};

TEST_F(RealFolderTest, ComesBackAsListed) {
  auto writer = zip::ArchiveWriter::create(dir / "KL_007.zip");
  ASSERT_TRUE(writer.ok()) << describe(writer.failure());
  zip::Status added = zip_testing::add_listed_folder(
      *writer.value(), dir.path(), "KL_007", [this](const std::string&) { return std::optional(when); });
  ASSERT_TRUE(added.ok()) << describe(added.failure());
  ASSERT_NO_FATAL_FAILURE(finish_and_read_back(*writer.value()));
  std::vector<std::string> names;
  for (std::size_t n = 0; n < reader->entries().size(); ++n) {
    const zip::Entry& entry = reader->entries()[n];
    names.push_back(entry.name);
    if (entry.kind != zip::EntryKind::file) continue;
    EXPECT_EQ(zip_testing::read_entry(*reader, n), dir.read(entry.name)) << entry.name;
    EXPECT_EQ(entry.unix_modified, when) << entry.name;
    EXPECT_EQ(entry.read_only, entry.name == "KL_007/2019/RACUNI.DBF") << entry.name;
    auto listed = os::platform().stat_entry(dir / entry.name);
    ASSERT_TRUE(listed.ok());
    EXPECT_TRUE(entry.dos_time == zip::to_dos(listed->modified)) << entry.name;
    EXPECT_EQ(manifest[n].size, listed->size) << entry.name;
  }
  EXPECT_EQ(names, archived_names);
}

// The same folder read as the purge reads it, through open folders: every entry comes
// back with its bytes, its exact second and its read-only attribute as its folder lists
// them.
TEST_F(RealFolderTest, ComesBackAsItsOpenFolderReadIt) {
  auto writer = zip::ArchiveWriter::create(dir / "KL_007.zip");
  ASSERT_TRUE(writer.ok()) << describe(writer.failure());
  auto root = os::platform().open_folder(dir.path());
  ASSERT_TRUE(root.ok()) << root.code();
  zip::Status added = zip_testing::add_open_folder(*writer.value(), *root.value(), "KL_007", "KL_007");
  ASSERT_TRUE(added.ok()) << describe(added.failure());
  ASSERT_NO_FATAL_FAILURE(finish_and_read_back(*writer.value()));
  std::vector<std::string> names;
  for (std::size_t n = 0; n < reader->entries().size(); ++n) {
    const zip::Entry& entry = reader->entries()[n];
    names.push_back(entry.name);
    std::string path = entry.name;
    if (path.back() == '/') path.pop_back();
    auto listed = os::platform().stat_entry(dir / path);
    ASSERT_TRUE(listed.ok()) << path;
    EXPECT_EQ(entry.unix_modified, listed->modified_exact.seconds) << path;
    EXPECT_EQ(entry.read_only, (listed->attributes & os::attr_readonly) != 0) << path;
    if (entry.kind != zip::EntryKind::file) continue;
    EXPECT_EQ(zip_testing::read_entry(*reader, n), dir.read(path)) << path;
    EXPECT_EQ(entry.unix_modified, when) << path;
  }
  EXPECT_EQ(names, archived_names);
}

// A link in the folder is never read as the file it leads to: what lies outside the
// client's folder never reaches its archive, which fails at the link instead.
TEST_F(RealFolderTest, ALinkInTheFolderIsNotArchivedAsItsTarget) {
  dir.write("outside/secret.txt", "not the client's");
  if (!testing_support::make_unix_link(dir / "KL_007/2019/LINK.DBF", dir / "outside/secret.txt"))
    GTEST_SKIP() << testing_support::no_file_links;
  auto writer = zip::ArchiveWriter::create(dir / "KL_007.zip");
  ASSERT_TRUE(writer.ok()) << describe(writer.failure());
  auto root = os::platform().open_folder(dir.path());
  ASSERT_TRUE(root.ok()) << root.code();
  zip::Status added = zip_testing::add_open_folder(*writer.value(), *root.value(), "KL_007", "KL_007");
  ASSERT_FALSE(added.ok());
  EXPECT_EQ(added.failure().code, os::code::access_denied) << describe(added.failure());
  EXPECT_EQ(added.failure().entry, "KL_007/2019/LINK.DBF");
  writer.value().reset();  // abandoned, as the purge abandons an archive that failed
  EXPECT_FALSE(dir.exists("KL_007.zip"));
  EXPECT_FALSE(dir.exists("KL_007.zip.tmp"));
}

// Writes every tree's archive into a folder, beside a listing of what each must hold,
// for the independent readers (check_readers.py) to test.
CHILD_ROUTINE(write_archives) {
  if (args.empty()) return 2;
  for (const Tree& tree : zip_testing::round_trip_trees()) {
    const std::string path = args[0] + "/" + tree.name + ".zip";
    os::platform().delete_file(path);
    auto manifest = zip_testing::write_tree(tree, path);
    if (!manifest.ok()) {
      std::fprintf(stderr, "%s: %s\n", tree.name.c_str(), manifest.failure().describe().c_str());
      return 1;
    }
    std::string listing;
    for (const zip_testing::TreeEntry& wanted : tree.entries)
      listing += zip_testing::expected_line(wanted) + "\n";
    testing_support::write_file(args[0] + "/" + tree.name + ".expected", listing);
  }
  return 0;
}

}  // namespace
