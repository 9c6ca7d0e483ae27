// The strict reader against archives it did not write (tests/zip/make_archives.py makes
// them before the tests run): each hostile archive refused for its own reason, at open
// or while its data is read, without a byte beyond an entry's declared size reaching the
// caller; archives of other tools read whole; links, devices and contradictory
// attributes classified; names handed over raw.
#include "runtime/zip/reader.h"

#include <gtest/gtest.h>

#include "runtime/zip/names.h"
#include "tests/zip/zip_fixture.h"

namespace {

using zip::EntryKind;
using zip::Problem;

// Case archives are found under the folder the ZIP_CASES macro names, each as <name>.zip.
std::string case_path(const std::string& name) { return std::string(ZIP_CASES) + "/" + name + ".zip"; }

// An archive of the cases, opened for reading.
class CaseFile {
 public:
  // The file is kept as a member so it outlives every reader opened on it in the test.
  explicit CaseFile(const std::string& name) : file_(zip_testing::open_for_reading(case_path(name))) {}
  // False when the case archive could not be opened, for example when make_archives.py did not
  // make it; open must not be called then, as it dereferences the file.
  bool exists() const { return file_ != nullptr; }
  // Limits default to the reader's own; the hostile rows pass tighter ones.
  zip::Outcome<zip::ArchiveReader> open(const zip::Limits& limits = zip::Limits()) {
    return zip::ArchiveReader::open(*file_, limits);
  }

 private:
  os::File file_;
};

// Where a hostile archive must be refused: when the reader opens it, or only when an entry's data
// is read.
enum class Stage { open, read };

// One hostile case: the archive's name after "hostile_", the problem it must be refused for, the
// stage, and the entry limit. Only too_many_entries lowers the limit, to 10, so a small archive
// can exceed it.
struct Hostile {
  const char* name;
  Problem problem;
  Stage stage = Stage::open;
  std::uint64_t max_entries = zip::Limits().max_entries;
};

class HostileArchiveTest : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileArchiveTest, IsRefusedForItsReason) {
  const Hostile& row = GetParam();
  CaseFile archive(std::string("hostile_") + row.name);
  // A missing case archive fails here with its name instead of passing with nothing checked.
  ASSERT_TRUE(archive.exists()) << "make_archives.py made no " << row.name;
  zip::Limits limits;
  limits.max_entries = row.max_entries;
  auto reader = archive.open(limits);
  // An open-stage row ends as soon as the open fails with the right problem; no data is read.
  if (row.stage == Stage::open) {
    ASSERT_FALSE(reader.ok());
    EXPECT_EQ(reader.failure().problem, row.problem) << reader.failure().describe();
    return;
  }
  ASSERT_TRUE(reader.ok()) << reader.failure().describe();
  // Read-stage archives must open cleanly and list exactly one entry, so the failure can only come
  // from reading entry 0.
  ASSERT_EQ(reader->entries().size(), 1u);
  std::uint64_t delivered = 0;
  // The callback only counts bytes and returns ok, so any failure is the reader's own and not the
  // sink's.
  zip::Status read = reader->read(0, [&](const unsigned char*, std::size_t n) {
    delivered += n;
    return os::code::ok;
  });
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.failure().problem, row.problem) << read.failure().describe();
  // Even when the data inflates past its declared size, the caller must never get more than that
  // size; the count is checked after the failure.
  EXPECT_LE(delivered, reader->entries()[0].size);
}

// Each row's name becomes its test name, so the names must stay unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Archives, HostileArchiveTest,
    ::testing::Values(
        Hostile{"not_zip", Problem::not_an_archive}, Hostile{"empty", Problem::not_an_archive},
        Hostile{"cut_short", Problem::not_an_archive}, Hostile{"trailing_bytes", Problem::not_an_archive},
        Hostile{"multi_disk", Problem::multi_disk}, Hostile{"entry_on_other_disk", Problem::multi_disk},
        Hostile{"encrypted", Problem::encrypted}, Hostile{"strong_encryption", Problem::encrypted},
        Hostile{"aes", Problem::encrypted}, Hostile{"bzip2", Problem::unsupported_method},
        Hostile{"lzma", Problem::unsupported_method},
        Hostile{"patched_data_flag", Problem::unsupported_feature},
        Hostile{"name_differs", Problem::headers_disagree},
        Hostile{"size_differs", Problem::headers_disagree}, Hostile{"crc_differs", Problem::headers_disagree},
        Hostile{"flags_differ", Problem::headers_disagree},
        Hostile{"method_differs", Problem::headers_disagree},
        Hostile{"descriptor_differs", Problem::headers_disagree},
        Hostile{"same_local_header_twice", Problem::overlapping_entries},
        Hostile{"entry_inside_another", Problem::overlapping_entries},
        Hostile{"directory_beyond_file", Problem::malformed},
        Hostile{"more_entries_than_directory", Problem::malformed},
        Hostile{"gap_before_end", Problem::malformed}, Hostile{"no_local_header", Problem::malformed},
        Hostile{"bad_extra_field", Problem::malformed}, Hostile{"zip64_field_missing", Problem::malformed},
        Hostile{"zip64_end_missing", Problem::malformed}, Hostile{"stored_sizes_differ", Problem::malformed},
        Hostile{"folder_with_data", Problem::malformed}, Hostile{"impossible_ratio", Problem::ratio_too_high},
        Hostile{"bomb_ratio", Problem::ratio_too_high},
        Hostile{"too_many_entries", Problem::too_many_entries, Stage::open, 10},
        Hostile{"inflates_past_size", Problem::size_exceeded, Stage::read},
        Hostile{"inflates_short", Problem::size_short, Stage::read},
        Hostile{"crc_wrong", Problem::crc_mismatch, Stage::read},
        Hostile{"corrupt_stream", Problem::bad_data, Stage::read},
        Hostile{"bytes_after_stream", Problem::bad_data, Stage::read},
        Hostile{"stream_cut", Problem::bad_data, Stage::read}),
    [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

// Archives of other writers, with what a strict reader must still take: Info-ZIP's Unix
// attributes and extra fields, data descriptors, ZIP64 fields on a small entry, a comment
// that holds an end record's signature, no entries at all.
class ForeignArchiveTest : public ::testing::TestWithParam<const char*> {};

// Every entry of a foreign archive must be a plain file or folder, be read without failure and
// deliver exactly its listed size; the empty archive passes with no entries.
TEST_P(ForeignArchiveTest, IsReadWhole) {
  CaseFile archive(std::string("foreign_") + GetParam());
  ASSERT_TRUE(archive.exists());
  auto reader = archive.open();
  ASSERT_TRUE(reader.ok()) << reader.failure().describe();
  for (std::size_t n = 0; n < reader->entries().size(); ++n) {
    const zip::Entry& entry = reader->entries()[n];
    // why_special is printed too, to show why an entry was classified otherwise.
    EXPECT_TRUE(entry.kind == EntryKind::file || entry.kind == EntryKind::folder)
        << entry.name << entry.why_special;
    std::uint64_t delivered = 0;
    zip::Status read = reader->read(n, [&](const unsigned char*, std::size_t size) {
      delivered += size;
      return os::code::ok;
    });
    EXPECT_TRUE(read.ok()) << entry.name << ": " << read.failure().describe();
    EXPECT_EQ(delivered, entry.size) << entry.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, ForeignArchiveTest,
                         ::testing::Values("python", "python_streamed", "python_zip64", "python_comment",
                                           "python_empty", "infozip", "bsdtar", "7z"));

// The read-only attribute survives the other tools' conventions: Info-ZIP's Unix mode,
// libarchive's and 7-Zip's.
TEST(ForeignArchiveAttributesTest, ReadOnlyFileIsTheReadOnlyOne) {
  // In each tool's archive exactly the entry KL_001/ro.txt is read-only; the ASSERT stops the
  // whole test at the first archive that does not open.
  for (const char* tool : {"infozip", "bsdtar", "7z"}) {
    CaseFile archive(std::string("foreign_") + tool);
    auto reader = archive.open();
    ASSERT_TRUE(reader.ok()) << tool;
    for (const zip::Entry& entry : reader->entries())
      EXPECT_EQ(entry.read_only, entry.name == "KL_001/ro.txt") << tool << " " << entry.name;
  }
}

// One classification case: the archive's name after "kind_" and the kind its single entry must
// get.
struct Classified {
  const char* name;
  EntryKind kind;
};

class EntryKindTest : public ::testing::TestWithParam<Classified> {};

TEST_P(EntryKindTest, SaysWhatTheEntryIs) {
  CaseFile archive(std::string("kind_") + GetParam().name);
  auto reader = archive.open();
  ASSERT_TRUE(reader.ok()) << reader.failure().describe();
  ASSERT_EQ(reader->entries().size(), 1u);
  const zip::Entry& entry = reader->entries()[0];
  EXPECT_EQ(entry.kind, GetParam().kind) << entry.why_special;
  // Every classified entry must carry a reason, not only its kind.
  EXPECT_FALSE(entry.why_special.empty());
}

// Eleven cases: five are expected as links and six as special. pkware_unix_link is expected as
// special, not as a link, and both contradictions between the folder flag and the mode are special
// too.
INSTANTIATE_TEST_SUITE_P(Archives, EntryKindTest,
                         ::testing::Values(Classified{"unix_symlink", EntryKind::link},
                                           Classified{"infozip_symlink", EntryKind::link},
                                           Classified{"symlink_on_dos_host", EntryKind::link},
                                           Classified{"reparse_point", EntryKind::link},
                                           Classified{"asi_link", EntryKind::link},
                                           Classified{"unix_fifo", EntryKind::special},
                                           Classified{"unix_device", EntryKind::special},
                                           Classified{"dos_device", EntryKind::special},
                                           Classified{"pkware_unix_link", EntryKind::special},
                                           Classified{"folder_bit_on_file", EntryKind::special},
                                           Classified{"file_mode_on_folder", EntryKind::special}),
                         [](const ::testing::TestParamInfo<Classified>& info) {
                           return std::string(info.param.name);
                         });

// The reader opens an archive of hazardous names and lists them as stored, in order; the
// name check finds each hazard.
TEST(RawNamesTest, AreListedAsStoredWithTheirHazards) {
  // The archive must open despite its hazards: the reader reports names as they are and does not
  // refuse them.
  CaseFile archive("names_hazardous");
  auto reader = archive.open();
  ASSERT_TRUE(reader.ok()) << reader.failure().describe();
  // The names are expected in stored order, each with its one hazard. DUP.txt carries none, since
  // check_name is given only one name and its flag.
  const std::vector<std::pair<std::string, unsigned>> expected = {{"../escape.txt", zip::hazard_dot_dot},
                                                                  {"/absolute.txt", zip::hazard_absolute},
                                                                  {"C:drive.txt", zip::hazard_drive},
                                                                  {"back\\slash.txt", zip::hazard_backslash},
                                                                  {"ctl\x01.txt", zip::hazard_control},
                                                                  {"d\xffp.txt", zip::hazard_not_utf8},
                                                                  {"DUP.txt", 0},
                                                                  {"a//b.txt", zip::hazard_empty_component},
                                                                  {"./dot.txt", zip::hazard_dot}};
  // The count is checked first so the indexed loop cannot run past the reader's entries.
  ASSERT_EQ(reader->entries().size(), expected.size());
  for (std::size_t n = 0; n < expected.size(); ++n) {
    const zip::Entry& entry = reader->entries()[n];
    EXPECT_EQ(entry.name, expected[n].first);
    // Hazards are computed from the name as stored and the entry's own UTF-8 flag; the names table
    // shows that "d\xffp.txt" is flagged not UTF-8 whatever that flag says.
    EXPECT_EQ(zip::check_name(entry.name, entry.utf8).hazards, expected[n].second) << expected[n].first;
  }
}

}  // namespace
