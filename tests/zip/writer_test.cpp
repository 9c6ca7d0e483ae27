// The writer never leaves an archive under its final name that is not whole and proven:
// a refused name, a source that fails or changes, a write or flush the disk refuses, a
// byte changed on its way to the disk or back, and a final name taken meanwhile each
// fail the archive and leave no file behind (the temporary one removed, an existing one
// untouched). Where it succeeds, each entry is deflated when that makes it smaller.
#include "runtime/zip/writer.h"

#include <gtest/gtest.h>

#include "runtime/zip/format.h"
#include "tests/engine/fault_platform.h"
#include "tests/support/temp_dir.h"
#include "tests/zip/zip_fixture.h"

namespace {

using testing_support::TempDir;
using zip::Problem;
using zip_testing::Shape;
using zip_testing::Tree;
using zip_testing::TreeEntry;

using zip_testing::file_info;

// Each writer test gets a fresh temporary folder and the archive's final name within it.
class WriterTest : public ::testing::Test {
 protected:
  TempDir dir;
  // This member is declared after dir so that dir exists when it is built. Swapping the two
  // members would read dir before it is constructed.
  std::string final_path = dir / "KL_001.zip";

  // Creates a writer for final_path; a refused create is recorded as a test failure and gives
  // null.
  std::unique_ptr<zip::ArchiveWriter> writer() {
    auto created = zip::ArchiveWriter::create(final_path);
    EXPECT_TRUE(created.ok()) << created.failure().describe();
    return created.ok() ? std::move(created.value()) : nullptr;
  }

  // Finishes an archive that failed with `expected`, drops it, and checks that nothing of
  // it is left.
  void expect_failed_and_gone(std::unique_ptr<zip::ArchiveWriter> failed, const zip::Failure& expected) {
    // The temporary name is taken while the writer still exists, since it is gone after the reset.
    const std::string temporary = failed->temporary_path();
    // finish on a failed writer must repeat the first failure. The failures are compared by full
    // description, so everything the description shows must match.
    auto finished = failed->finish();
    ASSERT_FALSE(finished.ok());
    EXPECT_EQ(finished.failure().describe(), expected.describe());
    // Dropping the writer is what must remove the temporary; the final name must never have
    // appeared.
    failed.reset();
    EXPECT_FALSE(zip_testing::exists(temporary)) << temporary;
    EXPECT_FALSE(zip_testing::exists(final_path));
  }
};

// An existing final name is refused at create, before any temporary is made, and its bytes stay as
// they were.
TEST_F(WriterTest, RefusesAFinalPathThatExists) {
  dir.write("KL_001.zip", "old archive");
  auto created = zip::ArchiveWriter::create(final_path);
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.failure().code, os::code::already_exists);
  EXPECT_EQ(dir.read("KL_001.zip"), "old archive");
  EXPECT_FALSE(dir.exists("KL_001.zip.tmp"));
}

// A final name in a folder that does not exist is refused at create with path_not_found.
TEST_F(WriterTest, RefusesAMissingFolder) {
  auto created = zip::ArchiveWriter::create(dir / "ARHIVA/KL_001.zip");
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.failure().code, os::code::path_not_found);
}

// With KL_001.zip.tmp already present, the writer takes the next name, .tmp1, and never touches
// the leftover. After finish that temporary is gone and the archive stands under its final name.
TEST_F(WriterTest, PassesOverATemporaryFileLeftBehind) {
  dir.write("KL_001.zip.tmp", "left by a killed run");
  auto archive = writer();
  EXPECT_EQ(archive->temporary_path(), final_path + ".tmp1");
  ASSERT_TRUE(archive->add_bytes(file_info("a.txt"), "a").ok());
  ASSERT_TRUE(archive->finish().ok());
  EXPECT_EQ(dir.read("KL_001.zip.tmp"), "left by a killed run");
  EXPECT_FALSE(dir.exists("KL_001.zip.tmp1"));
  EXPECT_TRUE(dir.exists("KL_001.zip"));
}

// The final name is taken after the entry is written but before finish. finish reports
// already_exists instead of replacing it, and the temporary is removed when the writer is dropped.
TEST_F(WriterTest, ANameTakenMeanwhileIsNeverReplaced) {
  auto archive = writer();
  ASSERT_TRUE(archive->add_bytes(file_info("a.txt"), "a").ok());
  dir.write("KL_001.zip", "another program's");
  auto finished = archive->finish();
  ASSERT_FALSE(finished.ok());
  EXPECT_EQ(finished.failure().code, os::code::already_exists);
  const std::string temporary = archive->temporary_path();
  archive.reset();
  EXPECT_EQ(dir.read("KL_001.zip"), "another program's");
  EXPECT_FALSE(zip_testing::exists(temporary));
}

// One refused name: the test's name, the entry name and kind to add, and the problem expected.
struct BadName {
  const char* test;
  std::string name;
  zip::EntryKind kind;
  Problem problem;
};

class WriterNameTest : public WriterTest, public ::testing::WithParamInterface<BadName> {};

TEST_P(WriterNameTest, FailsTheArchive) {
  const BadName& row = GetParam();
  auto archive = writer();
  // A folder and a file are added first, so the duplicate rows have something to collide with and
  // the failure comes after good entries.
  ASSERT_TRUE(archive->add_folder({"KL_001", zip::EntryKind::folder, {}, false}).ok());
  ASSERT_TRUE(archive->add_bytes(file_info("KL_001/a.txt"), "a").ok());
  const zip::EntryInfo info{row.name, row.kind, {}, false};
  // Folder rows go through add_folder, all others through add_bytes with one byte of content.
  zip::Status added =
      row.kind == zip::EntryKind::folder ? archive->add_folder(info) : archive->add_bytes(info, "x");
  ASSERT_FALSE(added.ok());
  EXPECT_EQ(added.failure().problem, row.problem) << added.failure().describe();
  // Every later call gives the same failure.
  EXPECT_EQ(archive->add_bytes(file_info("KL_001/b.txt"), "b").failure().describe(),
            added.failure().describe());
  // finish must then repeat the name failure, and no file may remain.
  expect_failed_and_gone(std::move(archive), added.failure());
}

// Unlike the reader, which only reports hazards, the writer refuses each hazardous name outright.
// A folder is named without its trailing slash, so "KL_001/x/" is refused. A name of 65535 bytes
// is refused as too long.
INSTANTIATE_TEST_SUITE_P(
    Names, WriterNameTest,
    ::testing::Values(
        BadName{"Empty", "", zip::EntryKind::file, Problem::invalid_name},
        BadName{"Absolute", "/KL_001/x", zip::EntryKind::file, Problem::invalid_name},
        BadName{"DriveLetter", "C:KL_001", zip::EntryKind::folder, Problem::invalid_name},
        BadName{"DotDot", "KL_001/../x", zip::EntryKind::file, Problem::invalid_name},
        BadName{"Dot", "KL_001/./x", zip::EntryKind::file, Problem::invalid_name},
        BadName{"EmptyComponent", "KL_001//x", zip::EntryKind::file, Problem::invalid_name},
        BadName{"Backslash", "KL_001\\x", zip::EntryKind::file, Problem::invalid_name},
        BadName{"TrailingSlash", "KL_001/x/", zip::EntryKind::folder, Problem::invalid_name},
        BadName{"NotUtf8", "KL_001/Ra\xe8un", zip::EntryKind::file, Problem::invalid_name},
        BadName{"ZeroByte", std::string("KL_001/a\0b", 10), zip::EntryKind::file, Problem::invalid_name},
        BadName{"TooLong", std::string(65535, 'x'), zip::EntryKind::file, Problem::invalid_name},
        BadName{"Duplicate", "KL_001/a.txt", zip::EntryKind::file, Problem::duplicate_name},
        BadName{"DuplicateFolder", "KL_001", zip::EntryKind::folder, Problem::duplicate_name}),
    [](const ::testing::TestParamInfo<BadName>& info) { return std::string(info.param.test); });

// Sources that fail or change while they are read.
struct BadSource {
  const char* test;
  std::string bytes;
  // The size the source reports. It is kept apart from the bytes the source gives, so a file that
  // changed between sizing and reading can be faked.
  std::uint64_t size_said;
  // Error code the size query fails with, or 0 for none.
  os::WinCode size_failure;
  // Error code a read fails with, or 0 for none.
  os::WinCode read_failure;
  Problem problem;
};

class WriterSourceTest : public WriterTest, public ::testing::WithParamInterface<BadSource> {};

TEST_P(WriterSourceTest, FailsTheArchive) {
  const BadSource& row = GetParam();
  auto archive = writer();
  ASSERT_TRUE(archive->add_bytes(file_info("first.txt"), "first").ok());
  zip_testing::MemoryFile source(row.bytes);
  source.size_said = row.size_said;
  source.size_failure = row.size_failure;
  source.read_failure = row.read_failure;
  zip::Status added = archive->add_file(file_info("changing.dbf"), source);
  ASSERT_FALSE(added.ok());
  EXPECT_EQ(added.failure().problem, row.problem);
  EXPECT_EQ(added.failure().entry, "changing.dbf");
  // Each row sets at most one of the two codes, so their sum is the one expected: 0 for a changed
  // source, or the injected code for an I/O failure.
  EXPECT_EQ(added.failure().code, row.size_failure + row.read_failure);
  expect_failed_and_gone(std::move(archive), added.failure());
}

// EndsEarly gives 5000 bytes after saying 3,000,000, and Grew gives 3,000,000 after saying
// 2,000,000. GrewByAByte shows that even one byte past the stated 1000 is caught.
INSTANTIATE_TEST_SUITE_P(
    Sources, WriterSourceTest,
    ::testing::Values(
        BadSource{"EndsEarly", std::string(5000, 'a'), 3'000'000, 0, 0, Problem::source_changed},
        BadSource{"Grew", std::string(3'000'000, 'a'), 2'000'000, 0, 0, Problem::source_changed},
        BadSource{"GrewByAByte", std::string(1001, 'a'), 1000, 0, 0, Problem::source_changed},
        BadSource{"SizeUnknown", "abc", 0, os::code::access_denied, 0, Problem::io},
        BadSource{"Unreadable", "abc", 0, 0, os::code::lock_violation, Problem::io}),
    [](const ::testing::TestParamInfo<BadSource>& info) { return std::string(info.param.test); });

// A stream of 11 bytes is declared as 10 and as 12; both too many and too few bytes fail as a
// changed source.
TEST_F(WriterTest, AStreamGivingOtherThanItsSizeFailsTheArchive) {
  for (std::uint64_t declared : {std::uint64_t{10}, std::uint64_t{12}}) {
    // Each declared size gets a fresh writer under the same final name, which works only because
    // the failed one before left no file there.
    auto archive = writer();
    zip::Status added =
        archive->add_stream(file_info("s.txt"), declared, zip_testing::Bytes(Shape::table, 1).source(11));
    ASSERT_FALSE(added.ok()) << declared;
    EXPECT_EQ(added.failure().problem, Problem::source_changed);
    expect_failed_and_gone(std::move(archive), added.failure());
  }
}

// The tree written while the Nth write of the archive fails, for every N until the
// archive needs fewer writes: each failure is reported and leaves no file.
TEST_F(WriterTest, AWriteFailingAnywhereLeavesNoArchive) {
  // Large table and noise files make the archive need many writes, so the fault can land in each
  // part of it.
  const Tree tree{"faults",
                  {zip_testing::folder("KL_001"), zip_testing::file("KL_001/BIG.DBF", 2'500'000),
                   zip_testing::file("KL_001/NOISE.BIN", 1'500'000, Shape::noise),
                   zip_testing::file("KL_001/small.txt", 100)}};
  engine_test::FaultPlatform faults;
  // The faulting platform stays installed until the end of the test, so every run of the loop goes
  // through it.
  os::ScopedPlatform installed(faults);
  for (int n = 1;; ++n) {
    // Arms the fault for the Nth write counted from here. write_tree then starts a fresh archive
    // under the same final name, which the previous failed run must have left free.
    faults.fail_nth_write(n);
    auto written = zip_testing::write_tree(tree, final_path);
    // If fewer than N writes happened, the fault never fired and the run must succeed. N above 3
    // proves the archive needed at least three writes, each failed in an earlier run.
    if (faults.calls().writes_since_armed < n) {
      ASSERT_TRUE(written.ok()) << written.failure().describe();
      EXPECT_GT(n, 3);
      break;
    }
    ASSERT_FALSE(written.ok()) << "write " << n;
    // Every injected failure must surface as disk_full, not as some later consequence of it.
    EXPECT_EQ(written.failure().code, os::code::disk_full) << "write " << n;
    auto listed = os::platform().list_dir(dir.path());
    ASSERT_TRUE(listed.ok());
    // The folder must list exactly two entries after each failed run, so an archive or temporary
    // left behind would show up as a third.
    EXPECT_EQ(listed->size(), 2u) << "write " << n << " left files behind";
  }
}

// What the entries written so far hold (for a list of contents added last) is what the
// finished archive reads back: an entry of many pieces too, still compressing when asked.
TEST_F(WriterTest, EntriesWrittenSoFarHoldWhatTheArchiveReadsBack) {
  // Table-shaped content of 2,500,000 bytes, large enough to be added as an entry of many pieces.
  const zip_testing::Bytes table(Shape::table, 7);
  const std::uint64_t big = 2'500'000;
  auto archive = writer();
  ASSERT_TRUE(archive->add_folder(zip_testing::folder("KL_001").info()).ok());
  ASSERT_TRUE(archive->add_stream(file_info("KL_001/BIG.DBF"), big, table.source(big)).ok());
  ASSERT_TRUE(archive->add_bytes(file_info("KL_001/a.txt"), "abc").ok());
  // Asked after three entries, the answer must already give BIG.DBF its full size and CRC, the
  // same as the finished manifest.
  auto so_far = archive->written_so_far();
  ASSERT_TRUE(so_far.ok()) << so_far.failure().describe();
  // The contents list goes in after the query. The finished archive therefore has four entries,
  // and the first three must match the earlier answer.
  ASSERT_TRUE(archive->add_bytes(file_info("sadrzaj.txt"), "popis").ok());
  auto finished = archive->finish();
  ASSERT_TRUE(finished.ok()) << finished.failure().describe();
  ASSERT_EQ(so_far->size(), 3u);
  ASSERT_EQ(finished->size(), 4u);
  for (std::size_t i = 0; i < so_far->size(); ++i) {
    EXPECT_EQ(so_far.value()[i].info.name, finished.value()[i].info.name);
    EXPECT_EQ(so_far.value()[i].size, finished.value()[i].size) << i;
    EXPECT_EQ(so_far.value()[i].crc32, finished.value()[i].crc32) << i;
  }
  EXPECT_EQ(so_far.value()[1].size, big);
  // The CRC is checked against the source's own as well, not only against the finished manifest,
  // which could be wrong in the same way.
  EXPECT_EQ(so_far.value()[1].crc32, table.crc32(big));
}

// After the archive's first failure the entries so far are no list to write: the
// failure comes back instead, as from every later call.
TEST_F(WriterTest, EntriesWrittenSoFarReportTheArchivesFailure) {
  // The second add of a.txt is a duplicate and fails the archive; written_so_far must then report
  // that failure and not a partial list.
  auto archive = writer();
  ASSERT_TRUE(archive->add_bytes(file_info("a.txt"), "a").ok());
  ASSERT_FALSE(archive->add_bytes(file_info("a.txt"), "again").ok());
  auto so_far = archive->written_so_far();
  ASSERT_FALSE(so_far.ok());
  EXPECT_EQ(so_far.failure().problem, Problem::duplicate_name);
  expect_failed_and_gone(std::move(archive), so_far.failure());
}

// Flushing fails with io_device; finish must report exactly that I/O failure and leave nothing
// behind.
TEST_F(WriterTest, AFlushFailingLeavesNoArchive) {
  zip_testing::CorruptingPlatform faults;
  faults.flush_failure = os::code::io_device;
  os::ScopedPlatform installed(faults);
  auto archive = writer();
  ASSERT_TRUE(archive->add_bytes(file_info("a.txt"), "a").ok());
  expect_failed_and_gone(std::move(archive), zip::io_failure(os::code::io_device));
}

// A byte changed on its way to the disk or back, in an entry's data, in its local
// header, in the central directory or the end record: the read-back refuses the archive.
enum class Place { data, local_name, local_crc, central_crc, end_count };

// One corruption case: the test's name, where the byte is flipped, and whether it is flipped as
// the archive is written or as it is read back.
struct Flip {
  const char* test;
  Place place;
  bool on_write;
};

class WriterVerifyTest : public WriterTest, public ::testing::WithParamInterface<Flip> {
 protected:
  // Writes the same two entries for both the clean and the faulted archive and returns the first
  // failure. A.DBF's 20000 bytes give the first entry real data to corrupt.
  static zip::Status write(zip::ArchiveWriter& archive) {
    zip::Status added = archive.add_bytes(file_info("KL_001/A.DBF"), zip_testing::table_bytes(20000));
    return added.ok() ? archive.add_bytes(file_info("KL_001/B.DBF"), "b") : added;
  }

  // Where the place lies in the archive, as an archive written without faults shows.
  std::uint64_t offset_of(Place place) {
    // Writes a clean archive beside the one under test and reads its layout. The offsets carry
    // over to the faulted archive only while the same entries give the same bytes.
    const std::string clean = dir / "clean.zip";
    auto archive = zip::ArchiveWriter::create(clean);
    EXPECT_TRUE(write(*archive.value()).ok() && archive.value()->finish().ok());
    os::File file = zip_testing::open_for_reading(clean);
    auto reader = zip::ArchiveReader::open(*file);
    const zip::Entry& first = reader->entries().front();
    switch (place) {
      case Place::data:
        // Two bytes into the first entry's stored data.
        return first.data_offset + 2;
      case Place::local_name:
        // The third byte of the first entry's name in its local header, which follows the header's
        // fixed part.
        return first.local_offset + zip::format::local_header_size + 2;
      case Place::local_crc:
        // Byte 14 of a ZIP local header is its CRC-32 field.
        return first.local_offset + 14;
      case Place::central_crc:
        // Byte 16 past the end of the last entry; with the central directory starting there, this
        // is the CRC field of its first record.
        return reader->entries().back().end_offset + 16;
      case Place::end_count:
        // Byte 10 of the end record, its total entry count, taking the end record as the file's
        // last end_size bytes.
        return file->size().value() - zip::format::end_size + 10;
    }
    // Reached only for a value outside the enum.
    return 0;
  }
};

TEST_P(WriterVerifyTest, RefusesAnArchiveThatIsNotWhatWasWritten) {
  zip_testing::CorruptingPlatform faults;
  (GetParam().on_write ? faults.written_flip_at : faults.read_flip_at) = offset_of(GetParam().place);
  os::ScopedPlatform installed(faults);
  auto archive = writer();
  ASSERT_TRUE(write(*archive).ok());
  const std::string temporary = archive->temporary_path();
  auto finished = archive->finish();
  ASSERT_FALSE(finished.ok());
  // Whichever side the byte changes on, finish's read-back must notice and refuse the archive as
  // not verified.
  EXPECT_EQ(finished.failure().problem, Problem::verification_failed) << finished.failure().describe();
  archive.reset();
  EXPECT_FALSE(zip_testing::exists(temporary));
  EXPECT_FALSE(zip_testing::exists(final_path));
}

// Data is flipped on both sides, the headers only on write, and the end record only on read.
INSTANTIATE_TEST_SUITE_P(Flips, WriterVerifyTest,
                         ::testing::Values(Flip{"WrittenData", Place::data, true},
                                           Flip{"ReadData", Place::data, false},
                                           Flip{"WrittenLocalName", Place::local_name, true},
                                           Flip{"WrittenLocalCrc", Place::local_crc, true},
                                           Flip{"WrittenCentralCrc", Place::central_crc, true},
                                           Flip{"ReadEndRecord", Place::end_count, false}),
                         [](const ::testing::TestParamInfo<Flip>& info) {
                           return std::string(info.param.test);
                         });

// By entry, the folder, the noise, the empty file and the one-byte x are expected stored (method
// 0). The two tables are expected deflated (8), including the 2,500,000-byte one in pieces, while
// the noise in pieces stays stored.
TEST_F(WriterTest, DeflatesWhereItPaysAndStoresElsewhere) {
  const Tree tree{
      "methods",
      {zip_testing::folder("KL_001"), zip_testing::file("KL_001/TABLE.DBF", 50000),
       zip_testing::file("KL_001/NOISE.BIN", 50000, Shape::noise), zip_testing::file("KL_001/EMPTY", 0),
       zip_testing::file("KL_001/NOISE_IN_PIECES.BIN", 2'500'000, Shape::noise),
       zip_testing::file("KL_001/TABLE_IN_PIECES.DBF", 2'500'000), zip_testing::file("KL_001/x", 1)}};
  ASSERT_TRUE(zip_testing::write_tree(tree, final_path).ok());
  os::File file = zip_testing::open_for_reading(final_path);
  auto reader = zip::ArchiveReader::open(*file);
  ASSERT_TRUE(reader.ok());
  std::vector<int> methods;
  for (const zip::Entry& entry : reader->entries()) methods.push_back(entry.method);
  EXPECT_EQ(methods, (std::vector<int>{0, 8, 0, 0, 0, 8, 0}));
  // The table in pieces must shrink below a third of its size, 833,333 bytes, so its pieces are
  // truly deflated and not only marked so.
  EXPECT_LT(reader->entries()[5].compressed_size, 2'500'000u / 3);
}

}  // namespace
