// The rename puts an entry under its new path in one step, replaces only a writable file
// and only when asked, and leaves both entries as they were when it refuses.
#include <gtest/gtest.h>

#include "tests/runtime/os_fixtures.h"
#include "tests/support/host.h"

namespace {

using os::Platform;
using testing_support::ChildProcess;
using testing_support::TempDir;

// Each test starts from a fresh temporary tree holding one file, ARHIVA/KL_001.zip.tmp with the
// bytes "archive", so every check of what a rename left behind compares against that content.
class RenameTest : public ::testing::Test {
 protected:
  TempDir tree;
  void SetUp() override { tree.write("ARHIVA/KL_001.zip.tmp", "archive"); }

  // Joins both relative paths onto the tree with a backslash and returns the layer's Windows-style
  // code rather than a bool, so each test can name the exact refusal it expects.
  os::WinCode rename(const std::string& from, const std::string& to, Platform::Replace replace) {
    return os::platform().rename_entry(tree.path() + "\\" + from, tree.path() + "\\" + to, replace);
  }
  // The name of the one entry in ARHIVA.
  std::string only_archive_name() {
    // Listing through the layer shows the name as the layer stores it, which lets a test check the
    // exact case the rename gave.
    auto listed = os::platform().list_dir(tree / "ARHIVA");
    EXPECT_TRUE(listed.ok());
    EXPECT_EQ(listed->size(), 3u);  // ".", ".." and the archive
    // The last of the three entries is taken as the archive, which relies on "." and ".." coming
    // first in the listing.
    return listed->back().name;
  }
};

TEST_F(RenameTest, GivesAFileAFreeName) {
  ASSERT_EQ(rename("ARHIVA\\KL_001.zip.tmp", "ARHIVA\\KL_001.zip", Platform::Replace::no), os::code::ok);
  EXPECT_EQ(tree.read("ARHIVA/KL_001.zip"), "archive");
  EXPECT_FALSE(tree.exists("ARHIVA/KL_001.zip.tmp"));
}

// The source sits two levels down and the target one, so the rename also moves across folders, and
// the subtree below the moved folder must come along with it.
TEST_F(RenameTest, MovesAFolderWithItsEntriesToAnotherFolder) {
  tree.write("DATA/FIN/KL_001.tmp/SUB/a.dbf", "a");
  ASSERT_EQ(rename("DATA\\FIN\\KL_001.tmp", "DATA\\KL_001", Platform::Replace::no), os::code::ok);
  EXPECT_EQ(tree.read("DATA/KL_001/SUB/a.dbf"), "a");
  EXPECT_FALSE(tree.exists("DATA/FIN/KL_001.tmp"));
}

// Replace::file lets the existing target go: its "old" bytes must give way to "archive", and the
// source name must disappear.
TEST_F(RenameTest, ReplacesAWritableFileOnlyWhenAsked) {
  tree.write("ARHIVA/KL_001.zip", "old");
  ASSERT_EQ(rename("ARHIVA\\KL_001.zip.tmp", "ARHIVA\\KL_001.zip", Platform::Replace::file), os::code::ok);
  EXPECT_EQ(tree.read("ARHIVA/KL_001.zip"), "archive");
  EXPECT_FALSE(tree.exists("ARHIVA/KL_001.zip.tmp"));
}

// Paths are spelled as the tool spells them: either separator, any ASCII case; the new
// name keeps the case it is given.
TEST_F(RenameTest, FindsSpelledPathsAndKeepsTheNewSpelling) {
  // The source, spelled with forward slashes and in the wrong case, still finds the entry; the
  // listing must show the target's case, not the case the source had.
  ASSERT_EQ(rename("arhiva/kl_001.ZIP.tmp", "Arhiva\\Kl_001.zip", Platform::Replace::no), os::code::ok);
  EXPECT_EQ(only_archive_name(), "Kl_001.zip");
}

TEST_F(RenameTest, ChangesOnlyTheCaseOfAName) {
  if (!testing_support::wine_version().empty())
    GTEST_SKIP() << "Wine 8 renames a file to another spelling of its own name by leaving it as it was";
  // Source and target differ only in ASCII case and so name the same entry; the stored name must
  // still be rewritten rather than the target reported as existing.
  ASSERT_EQ(rename("ARHIVA\\KL_001.zip.tmp", "arhiva\\kl_001.ZIP.TMP", Platform::Replace::no), os::code::ok);
  EXPECT_EQ(only_archive_name(), "kl_001.ZIP.TMP");
}

// One row for each refused rename: what to place at the target before the call, the paths and
// replace mode to pass, and the code the layer must return.
struct Refusal {
  const char* name;
  const char* target_file;    // made beside the source with these bytes, unless null
  const char* target_folder;  // made instead of a file, unless null
  bool read_only_target;
  const char* from;
  const char* to;
  Platform::Replace replace;
  os::WinCode code;
};

class RenameRefusalTest : public RenameTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RenameRefusalTest, LeavesBothEntriesAsTheyWere) {
  const Refusal& row = GetParam();
  if (row.target_file != nullptr) tree.write("ARHIVA/KL_001.zip", row.target_file);
  // A target folder is made by writing a file inside it, so the check below can prove that the
  // folder was left whole.
  if (row.target_folder != nullptr) tree.write("ARHIVA/KL_001.zip/inside", "inside");
  if (row.read_only_target) testing_support::make_read_only(tree / "ARHIVA/KL_001.zip");
  EXPECT_EQ(rename(row.from, row.to, row.replace), row.code);
  // Whatever the refusal, the source must still hold its bytes under its old name.
  EXPECT_EQ(tree.read("ARHIVA/KL_001.zip.tmp"), "archive");
  if (row.target_file != nullptr) {
    EXPECT_EQ(tree.read("ARHIVA/KL_001.zip"), row.target_file);
  }
  if (row.target_folder != nullptr) {
    EXPECT_EQ(tree.read("ARHIVA/KL_001.zip/inside"), "inside");
  }
}

// FolderNeverReplaced gets access_denied where ExistingFolderNotReplaced got already_exists, so
// Replace::file does not reach folders; the last two rows tell a missing source from a missing
// target folder by file_not_found versus path_not_found.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenameRefusalTest,
    ::testing::Values(Refusal{"ExistingFileNotReplaced", "old", nullptr, false, "ARHIVA\\KL_001.zip.tmp",
                              "ARHIVA\\KL_001.zip", Platform::Replace::no, os::code::already_exists},
                      Refusal{"ExistingFolderNotReplaced", nullptr, "inside", false, "ARHIVA\\KL_001.zip.tmp",
                              "ARHIVA\\KL_001.zip", Platform::Replace::no, os::code::already_exists},
                      Refusal{"FolderNeverReplaced", nullptr, "inside", false, "ARHIVA\\KL_001.zip.tmp",
                              "ARHIVA\\KL_001.zip", Platform::Replace::file, os::code::access_denied},
                      Refusal{"ReadOnlyFileNeverReplaced", "old", nullptr, true, "ARHIVA\\KL_001.zip.tmp",
                              "ARHIVA\\KL_001.zip", Platform::Replace::file, os::code::access_denied},
                      Refusal{"MissingSource", nullptr, nullptr, false, "ARHIVA\\none.zip",
                              "ARHIVA\\KL_001.zip", Platform::Replace::no, os::code::file_not_found},
                      Refusal{"MissingTargetFolder", nullptr, nullptr, false, "ARHIVA\\KL_001.zip.tmp",
                              "NONE\\KL_001.zip", Platform::Replace::no, os::code::path_not_found}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(RenameTest, RefusesAFileAnotherProgramHasOpen) {
  // The plain program holds the source open, and its "ready" line is awaited so the rename is sure
  // to meet that open.
  ChildProcess plain({PLAIN_PROBE, "hold", tree / "ARHIVA/KL_001.zip.tmp"});
  ASSERT_EQ(plain.read_line(), "ready");
  EXPECT_EQ(rename("ARHIVA\\KL_001.zip.tmp", "ARHIVA\\KL_001.zip", Platform::Replace::no),
            os::code::sharing_violation);
  EXPECT_EQ(tree.read("ARHIVA/KL_001.zip.tmp"), "archive");
  EXPECT_FALSE(tree.exists("ARHIVA/KL_001.zip"));
}

}  // namespace
