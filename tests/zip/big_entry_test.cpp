// An entry over 4 GiB, read from a sparse file through the layer: its sizes travel in
// ZIP64 fields and it comes back whole; stored, it puts what follows it beyond 4 GiB.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/temp_dir.h"
#include "tests/zip/big_file.h"
#include "tests/zip/zip_fixture.h"

namespace {

using testing_support::TempDir;

constexpr std::uint64_t over_4_gib = (std::uint64_t{1} << 32) + 123457;

std::uint32_t crc_of_file(os::FileHandle& file) {
  std::vector<unsigned char> buffer(4 << 20);
  uLong crc = crc32(0, nullptr, 0);
  for (std::uint64_t at = 0;;) {
    auto got = file.read_at(at, buffer.data(), buffer.size());
    if (!got.ok() || got.value() == 0) break;
    crc = crc32(crc, buffer.data(), static_cast<uInt>(got.value()));
    at += got.value();
  }
  return static_cast<std::uint32_t>(crc);
}

class BigEntryTest : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override { ASSERT_TRUE(zip_testing::make_sparse_file(dir / "BIG.DBF", over_4_gib)); }
};

TEST_F(BigEntryTest, AFileOver4GiBComesBackWithZip64Sizes) {
  auto manifest = zip_testing::archive_big_file(dir / "BIG.DBF", dir / "big.zip");
  ASSERT_TRUE(manifest.ok()) << manifest.failure().describe();

  os::File file = zip_testing::open_for_reading(dir / "big.zip");
  auto reader = zip::ArchiveReader::open(*file);
  ASSERT_TRUE(reader.ok()) << reader.failure().describe();
  ASSERT_EQ(reader->entries().size(), 2u);
  const zip::Entry& big = reader->entries()[0];
  EXPECT_EQ(big.size, over_4_gib);
  EXPECT_EQ(big.method, 8);
  EXPECT_EQ(big.version_needed, 45);
  EXPECT_EQ(reader->entries()[1].version_needed, 20);  // deflated, the big entry ends below 4 GiB
  EXPECT_FALSE(zip_testing::has_zip64_end(dir / "big.zip"));

  os::File source = zip_testing::open_for_reading(dir / "BIG.DBF");
  EXPECT_EQ(big.crc32, crc_of_file(*source));
  EXPECT_EQ(manifest.value()[0].crc32, big.crc32);
  std::uint64_t inflated = 0;
  zip::Status read = reader->read(0, [&](const unsigned char*, std::size_t n) {
    inflated += n;
    return os::code::ok;
  });
  EXPECT_TRUE(read.ok()) << read.failure().describe();
  EXPECT_EQ(inflated, over_4_gib);
  EXPECT_EQ(zip_testing::read_entry(reader.value(), 1), "after");
}

// Stored (deflate at level 0 never pays), the big entry puts the one after it, and the
// central directory, beyond 4 GiB: their offsets travel in ZIP64 fields and records.
TEST_F(BigEntryTest, EntriesBeyond4GiBComeBackWithZip64Offsets) {
  zip::WriterOptions stored;
  stored.level = 0;
  auto manifest = zip_testing::archive_big_file(dir / "BIG.DBF", dir / "big.zip", stored);
  ASSERT_TRUE(manifest.ok()) << manifest.failure().describe();

  os::File file = zip_testing::open_for_reading(dir / "big.zip");
  auto reader = zip::ArchiveReader::open(*file);
  ASSERT_TRUE(reader.ok()) << reader.failure().describe();
  ASSERT_EQ(reader->entries().size(), 2u);
  const zip::Entry& after = reader->entries()[1];
  EXPECT_EQ(reader->entries()[0].method, 0);
  EXPECT_GT(after.local_offset, std::uint64_t{0xFFFFFFFF});
  EXPECT_EQ(after.version_needed, 45);
  EXPECT_TRUE(zip_testing::has_zip64_end(dir / "big.zip"));
  EXPECT_EQ(zip_testing::read_entry(reader.value(), 1), "after");
}

// For check_readers.py: the archive of a file over 4 GiB, and what it must hold.
CHILD_ROUTINE(write_big_archive) {
  if (args.empty()) return 2;
  const std::string source = args[0] + "/BIG.DBF";
  if (!zip_testing::make_sparse_file(source, over_4_gib)) return 1;
  zip::WriterOptions stored;
  stored.level = 0;
  for (const auto& [name, options] :
       {std::pair{"big", zip::WriterOptions()}, std::pair{"big_stored", stored}}) {
    auto manifest = zip_testing::archive_big_file(source, args[0] + "/" + name + ".zip", options);
    if (!manifest.ok()) {
      std::fprintf(stderr, "%s\n", manifest.failure().describe().c_str());
      return 1;
    }
    std::string listing;
    for (const zip::ManifestEntry& entry : manifest.value())
      listing += zip_testing::expected_line(entry) + "\n";
    testing_support::write_file(args[0] + "/" + name + ".expected", listing);
  }
  os::platform().delete_file(source);
  return 0;
}

}  // namespace
