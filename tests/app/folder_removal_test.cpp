// Removal of a client's folders: everything below the client folder goes, deepest
// first; a failure stops at the entry that could not go and leaves two log lines;
// nothing outside the client folder is ever touched.
#include "app/folder_removal.h"

#include <gtest/gtest.h>

#include <new>

#include "app/delvoka.h"
#include "runtime/error/errorsys.h"
#include "tests/app/app_fixture.h"
#include "tests/app/folder_seams.h"
#include "tests/support/host.h"

namespace {

using app_testing::DataTreeTest;
using rt::Number;

// Every test of this file starts from a DATA folder that holds one folder per module in
// delvoka::module_folders, so a client folder laid out below DATA/<module> always has its parent.
class FolderRemovalTest : public DataTreeTest {
 protected:
  void SetUp() override {
    DataTreeTest::SetUp();
    for (const char* module : delvoka::module_folders) tree.make_dirs(std::string("DATA/") + module);
  }
};

// With no client folder in any module, DELVOKA answers true for each one and writes nothing, so
// Delvoka.log is never even created.
TEST_F(FolderRemovalTest, AClientWithoutFoldersSucceedsEverywhereAndLogsNothing) {
  for (const char* module : delvoka::module_folders)
    EXPECT_TRUE(delvoka::DELVOKA(module, Number::integer(7, 4)));
  EXPECT_FALSE(tree.exists("Delvoka.log"));
}

// Hidden files, nested folders and an empty folder all go, while the neighbouring client KL_043
// keeps its file: the removal stays inside KL_042 and a success writes no log line.
TEST_F(FolderRemovalTest, NestedFoldersAndHiddenFilesAllGo) {
  tree.write("DATA/FIZO/KL_042/a.txt", "a");
  tree.write("DATA/FIZO/KL_042/.hidden", "h");
  tree.write("DATA/FIZO/KL_042/2015/deep/.cfg", "c");
  tree.make_dirs("DATA/FIZO/KL_042/empty");
  tree.write("DATA/FIZO/KL_043/keep.txt", "k");
  EXPECT_TRUE(delvoka::DELVOKA("FIZO", Number::integer(42, 4)));
  EXPECT_FALSE(tree.exists("DATA/FIZO/KL_042"));
  EXPECT_TRUE(tree.exists("DATA/FIZO/KL_043/keep.txt"));
  EXPECT_FALSE(tree.exists("Delvoka.log"));
}

// The test expects a removed but both files of b and the folder c kept, so the walk stops at the
// first entry that fails, taking the entries in the order a, b, c.
TEST_F(FolderRemovalTest, AReadOnlyFileStopsTheRemovalThereWithTwoLines) {
  tree.write("DATA/MORV/KL_001/a/one.txt", "1");
  tree.write("DATA/MORV/KL_001/b/locked.txt", "2");
  tree.write("DATA/MORV/KL_001/b/z_later.txt", "3");
  tree.write("DATA/MORV/KL_001/c/three.txt", "4");
  testing_support::make_read_only(tree / "DATA/MORV/KL_001/b/locked.txt");

  EXPECT_FALSE(delvoka::DELVOKA("MORV", Number::integer(1, 4)));
  EXPECT_FALSE(tree.exists("DATA/MORV/KL_001/a"));
  EXPECT_TRUE(tree.exists("DATA/MORV/KL_001/b/locked.txt"));
  EXPECT_TRUE(tree.exists("DATA/MORV/KL_001/b/z_later.txt"));
  EXPECT_TRUE(tree.exists("DATA/MORV/KL_001/c/three.txt"));
  const std::string folder = client_path("MORV", "KL_001");
  // The first line names the failing file below the client folder with backslash separators; the
  // second names the client folder.
  EXPECT_EQ(activity_lines(),
            (std::vector<std::string>{stamped("Ne mogu obrisati datoteku:" + folder + "\\b\\locked.txt"),
                                      stamped("Nisam uspio obrisati " + folder)}));
}

// One row of FailingFolderTest: name becomes the test's name, module is passed to DELVOKA and
// arrange lays out the tree before the call.
struct FailingFolderCase {
  const char* name;
  const char* module;
  void (*arrange)(const testing_support::TempDir&);
};

class FailingFolderTest : public FolderRemovalTest,
                          public ::testing::WithParamInterface<FailingFolderCase> {};

// Every row ends the same way for client 5: false and the two directory lines naming KL_005 in the
// row's module.
TEST_P(FailingFolderTest, FailsWithTwoLinesNamingTheFolder) {
  GetParam().arrange(tree);
  EXPECT_FALSE(delvoka::DELVOKA(GetParam().module, Number::integer(5, 4)));
  const std::string folder = client_path(GetParam().module, "KL_005");
  EXPECT_EQ(activity_lines(), (std::vector<std::string>{stamped("Ne mogu obrisati direktorij:" + folder),
                                                        stamped("Nisam uspio obrisati " + folder)}));
}

// In the first row KL_005 is a plain file where a folder is expected; the second row lays out
// nothing at all.
INSTANTIATE_TEST_SUITE_P(Cases, FailingFolderTest,
                         ::testing::Values(FailingFolderCase{"ClientFolderIsAFile", "PELUX",
                                                             [](const testing_support::TempDir& t) {
                                                               t.write("DATA/PELUX/KL_005", "file");
                                                             }},
                                           FailingFolderCase{"ModuleFolderMissing", "NOMODULE",
                                                             [](const testing_support::TempDir&) {}}),
                         [](const ::testing::TestParamInfo<FailingFolderCase>& info) {
                           // The row's name is used as the test's name, so it must be a valid
                           // identifier.
                           return info.param.name;
                         });

// For 1234 at width 4, client_folder_name gives "KL_123", yet DELVOKA answers false and KL_123
// keeps its file; -5 leaves KL_0-5 alone in the same way.
TEST_F(FolderRemovalTest, ANumberWithoutAFolderOfItsOwnTouchesNothing) {
  tree.write("DATA/TUMBRELA/KL_123/data.txt", "client 123");
  tree.write("DATA/TUMBRELA/KL_0-5/data.txt", "odd");
  EXPECT_FALSE(delvoka::DELVOKA("TUMBRELA", Number::integer(1234, 4)));
  EXPECT_FALSE(delvoka::DELVOKA("TUMBRELA", Number::integer(-5, 4)));
  EXPECT_EQ(tree.read("DATA/TUMBRELA/KL_123/data.txt"), "client 123");
  EXPECT_EQ(tree.read("DATA/TUMBRELA/KL_0-5/data.txt"), "odd");
  EXPECT_EQ(delvoka::client_folder_name(Number::integer(1234, 4)), "KL_123");
}

// On Windows a folder link is a junction: a reparse point of the kind a folder where a
// volume is mounted also is, so a mounted volume is never entered either.
TEST_F(FolderRemovalTest, LinksAreRemovedAsLinksAndTheirTargetsSurvive) {
  // These files are the targets the links point at and must keep their contents whatever happens
  // to the links.
  tree.write("outside/precious.txt", "keep me");
  tree.write("outside/sub/more.txt", "keep me too");
  tree.make_dirs("DATA/HALMIR/KL_010");
  ASSERT_TRUE(testing_support::make_link(tree / "DATA/HALMIR/KL_010/to_outside", tree / "outside"));
  // A file link needs the developer mode on Windows; the folder links are enough without it.
  testing_support::make_link(tree / "DATA/HALMIR/KL_010/file_link", tree / "outside/precious.txt");
  // Here the client folder KL_011 is itself a link to the outside folder.
  ASSERT_TRUE(testing_support::make_link(tree / "DATA/HALMIR/KL_011", tree / "outside"));

  // Both removals run before any check, so the targets are checked even where the outcome is not.
  const bool first_gone = delvoka::DELVOKA("HALMIR", Number::integer(10, 4));
  const bool second_gone = delvoka::DELVOKA("HALMIR", Number::integer(11, 4));
  EXPECT_EQ(tree.read("outside/precious.txt"), "keep me");
  EXPECT_EQ(tree.read("outside/sub/more.txt"), "keep me too");
  // Under Wine only the survival of the targets, checked above, is asserted.
  if (!testing_support::wine_version().empty()) GTEST_SKIP() << testing_support::wine_follows_links;
  EXPECT_TRUE(first_gone);
  EXPECT_TRUE(second_gone);
  EXPECT_FALSE(tree.exists("DATA/HALMIR/KL_010"));
  EXPECT_FALSE(tree.exists("DATA/HALMIR/KL_011"));
}

// The number 77 finds the folder spelled kl_077 in lower case.
TEST_F(FolderRemovalTest, FolderNamesMatchWithoutRegardToCase) {
  tree.write("DATA/ZORP/kl_077/x.txt", "x");
  EXPECT_TRUE(delvoka::DELVOKA("ZORP", Number::integer(77, 4)));
  EXPECT_FALSE(tree.exists("DATA/ZORP/kl_077"));
}

// A folder where something else is mounted (here one the test says lies on another
// mount: the real ones need root, see the Samba tests) is never entered: it stops the
// removal as a folder that cannot go, and a look before the removal finds it, so that
// nothing of the client goes.
struct MountPointCase {
  // The row's name becomes the test's name.
  const char* name;
  // Compared with the seam folder's where, so it is written with "/" and relative to the folder
  // the platform opens by path.
  const char* mount_point;  // in the program's folder
  const char* logged;       // the folder the first log line names, below the client folder
};

// Runs on FolderSeamPlatform, so one folder of a real tree can report another mount than the one
// it lies on.
class MountPointTest : public app_testing::DataTreeTestOn<app_testing::FolderSeamPlatform>,
                       public ::testing::WithParamInterface<MountPointCase> {
 protected:
  void SetUp() override {
    DataTreeTestOn::SetUp();
    for (const char* module : delvoka::module_folders) tree.make_dirs(std::string("DATA/") + module);
    // GetParam is static in WithParamInterface, so the capture-less lambda can call it; the folder
    // at mount_point reports device and mount each one higher than its real ones, and every other
    // folder its real mount.
    seams.changes.mount = [](const std::string& where, const os::MountId& real) {
      return where == GetParam().mount_point ? os::MountId{real.device + 1, real.mount + 1} : real;
    };
    // Client 5 has folders in three modules, but only MORV holds the faked mount point.
    tree.write("DATA/TUMBRELA/KL_005/knjiga.txt", "1");
    tree.write("DATA/MORV/KL_005/a.txt", "2");
    tree.write("DATA/MORV/KL_005/2015/arhiva/spis.txt", "3");
    tree.write("DATA/BELTIX/KL_005/z.txt", "4");
  }
  // The directory line names the mount point below the client folder: "" for the client folder
  // itself, "\2015\arhiva" for the deep row.
  std::vector<std::string> failure_lines() const {
    const std::string folder = client_path("MORV", "KL_005");
    return {stamped("Ne mogu obrisati direktorij:" + folder + GetParam().logged),
            stamped("Nisam uspio obrisati " + folder)};
  }
  // The other modules' client 5 folders and MORV's deepest file must all stay.
  void expect_everything_kept() const {
    EXPECT_TRUE(tree.exists("DATA/TUMBRELA/KL_005/knjiga.txt"));
    EXPECT_TRUE(tree.exists("DATA/MORV/KL_005/2015/arhiva/spis.txt"));
    EXPECT_TRUE(tree.exists("DATA/BELTIX/KL_005/z.txt"));
  }
};

// The look over the client's folders removes nothing and yet logs the same two lines the removal
// would.
TEST_P(MountPointTest, TheLookFindsItAndNothingIsRemoved) {
  EXPECT_FALSE(delvoka::client_folders_hold_no_mount_point(Number::integer(5, 4)));
  EXPECT_TRUE(tree.exists("DATA/MORV/KL_005/a.txt"));
  expect_everything_kept();
  EXPECT_EQ(activity_lines(), failure_lines());
}

TEST_P(MountPointTest, TheRemovalNeverEntersIt) {
  EXPECT_FALSE(delvoka::DELVOKA("MORV", Number::integer(5, 4)));
  expect_everything_kept();
  EXPECT_EQ(activity_lines(), failure_lines());
}

INSTANTIATE_TEST_SUITE_P(
    Places, MountPointTest,
    ::testing::Values(MountPointCase{"TheClientFolderItself", "DATA/MORV/KL_005", ""},
                      MountPointCase{"AFolderDeepInIt", "DATA/MORV/KL_005/2015/arhiva", "\\2015\\arhiva"}),
    [](const ::testing::TestParamInfo<MountPointCase>& info) { return info.param.name; });

// Without a faked mount the look answers true, leaves the folder whole and writes no log.
TEST_F(FolderRemovalTest, ClientFoldersWithoutAMountPointPassTheLookUntouched) {
  tree.write("DATA/MORV/KL_006/2015/arhiva/spis.txt", "6");
  EXPECT_TRUE(delvoka::client_folders_hold_no_mount_point(Number::integer(6, 4)));
  EXPECT_TRUE(tree.exists("DATA/MORV/KL_006/2015/arhiva/spis.txt"));
  EXPECT_FALSE(tree.exists("Delvoka.log"));
}

// An allocation that fails in the middle of a removal reaches the fatal error report,
// "Memory low", and the rest of the tree stays.
struct ReportedError {
  // Copied out of the ERROR_ so that the catch can check the values after the throw has left the
  // removal.
  long long gencode;
  std::string description, filename, operation;
};

struct MemoryFailureCase {
  const char* name;
  // The routine under test, given the client folder's full path.
  bool (*remove)(const std::string& client_folder);
  const char* operation;
};

class MemoryFailureTest : public app_testing::DataTreeTestOn<app_testing::FolderSeamPlatform>,
                          public ::testing::WithParamInterface<MemoryFailureCase> {
 protected:
  void SetUp() override {
    DataTreeTestOn::SetUp();
    rt::ERRORSYS();
    // The handler throws instead of returning, so the report leaves the removal at once and
    // reaches the test's catch.
    rt::set_fatal_report([](rt::ERROR_& error) {
      throw ReportedError{error.GENCODE(), error.DESCRIPTION(), error.FILENAME(), error.OPERATION()};
    });
    // The throw comes as the folder b is about to be listed, so nothing inside b has been removed
    // yet.
    seams.changes.before_listing = [](const std::string& where) {
      if (where.ends_with("KL_042/b")) throw std::bad_alloc();
    };
  }
  void TearDown() override {
    // The throwing handler is cleared before the base tear-down, so no later test reports through
    // it.
    rt::set_fatal_report(nullptr);
    DataTreeTestOn::TearDown();
  }
};

TEST_P(MemoryFailureTest, ReachesTheFatalErrorReport) {
  tree.write("DATA/FIZO/KL_042/a.txt", "a");
  tree.write("DATA/FIZO/KL_042/b/c/d.txt", "d");
  const std::string folder = client_path("FIZO", "KL_042");
  try {
    GetParam().remove(folder);
    ADD_FAILURE() << "no fatal error report";
  } catch (const ReportedError& report) {
    // The report names the client folder, not the b folder being listed, and the operation names
    // the routine that was called.
    EXPECT_EQ(report.gencode, 11);
    EXPECT_EQ(report.description, "Memory low");
    EXPECT_EQ(report.filename, folder);
    EXPECT_EQ(report.operation, GetParam().operation);
  }
  EXPECT_TRUE(tree.exists("DATA/FIZO/KL_042/b/c/d.txt"));
}

// The Delvoka row ignores its argument and removes client 42 from FIZO, which is the same folder.
INSTANTIATE_TEST_SUITE_P(
    Routines, MemoryFailureTest,
    ::testing::Values(
        MemoryFailureCase{"Delvoka",
                          [](const std::string&) { return delvoka::DELVOKA("FIZO", Number::integer(42, 4)); },
                          "DELVOKA"},
        MemoryFailureCase{"Deletedir", [](const std::string& folder) { return delvoka::DELETEDIR(folder); },
                          "DELETEDIR"}),
    [](const ::testing::TestParamInfo<MemoryFailureCase>& info) { return info.param.name; });

// On a file server a deleted file another program holds for a moment stays listed,
// "delete pending", and the client folder's removal fails with 145 until it goes. The
// removal is tried again for a short bounded time, pausing through the platform (which
// here only notes each pause), while nothing the walk could still delete is listed.
class PendingPlatform : public app_testing::FolderSeamPlatform {
 public:
  // Each pause is recorded instead of slept, so the test runs at once and can add the waits up.
  std::vector<int> pauses;
  void sleep_ms(int milliseconds) override { pauses.push_back(milliseconds); }
};

// A refusals value that makes every try to remove KL_005 fail.
constexpr int refused_for_ever = -1;

struct PendingCase {
  const char* name;
  int refusals;             // 145 answers before the real removal, or refused_for_ever
  const char* listed_late;  // a name the folder still lists once emptied, or null
  bool late_pending;        // the system names it deleted already (303)
  // What DELVOKA must answer, and whether KL_005 must be gone afterwards.
  bool gone;
  // Whether at least one pause must be taken.
  bool retried;
};

class DeletePendingTest : public app_testing::DataTreeTestOn<PendingPlatform>,
                          public ::testing::WithParamInterface<PendingCase> {
 protected:
  // Tries to remove KL_005 from DATA/MORV, and listings of KL_005 itself.
  int removals = 0;
  int listings = 0;

  void SetUp() override {
    DataTreeTestOn::SetUp();
    for (const char* module : delvoka::module_folders) tree.make_dirs(std::string("DATA/") + module);
    tree.write("DATA/MORV/KL_005/a.txt", "a");
    tree.write("DATA/MORV/KL_005/2015/b.txt", "b");
    const PendingCase& row = GetParam();
    // With refusals 3, tries 1 to 3 answer dir_not_empty and try 4 returns nullopt, so the real
    // removal runs; any other folder is removed for real.
    seams.changes.remove_folder = [this, row](const std::string& where,
                                              const std::string& name) -> std::optional<os::WinCode> {
      if (where != "DATA/MORV" || name != "KL_005") return std::nullopt;
      ++removals;
      if (row.refusals == refused_for_ever || removals <= row.refusals) return os::code::dir_not_empty;
      return std::nullopt;
    };
    // The first listing is left as it is so that the walk sees the real files; from the second
    // listing on, listed_late is added as an extra entry.
    seams.changes.after_listing = [this, row](const std::string& where, std::vector<os::DirEntry>& listed) {
      if (where != "DATA/MORV/KL_005" || ++listings == 1 || row.listed_late == nullptr) return;
      listed.push_back(os::DirEntry{row.listed_late, 1, {}, {}, os::attr_archive});
    };
    // For the late name the answer is delete_pending when late_pending is set, else false (not
    // held); every other name is asked for real.
    seams.changes.held = [row](const std::string& where,
                               const std::string& name) -> std::optional<os::Result<bool>> {
      if (where != "DATA/MORV/KL_005" || row.listed_late == nullptr || name != row.listed_late)
        return std::nullopt;
      if (row.late_pending) return os::Result<bool>::failure(os::code::delete_pending);
      return os::Result<bool>(false);
    };
  }
};

TEST_P(DeletePendingTest, TheRemovalWaitsOnlyForEntriesAboutToGo) {
  const PendingCase& row = GetParam();
  EXPECT_EQ(delvoka::DELVOKA("MORV", Number::integer(5, 4)), row.gone);
  EXPECT_EQ(tree.exists("DATA/MORV/KL_005"), !row.gone);
  const std::string folder = client_path("MORV", "KL_005");
  std::vector<std::string> lines;
  if (!row.gone)
    lines = {stamped("Ne mogu obrisati direktorij:" + folder), stamped("Nisam uspio obrisati " + folder)};
  EXPECT_EQ(activity_lines(), lines);
  // One first try and one more after each pause, so the tries always number the pauses plus one.
  EXPECT_EQ(removals, static_cast<int>(seams.pauses.size()) + 1) << "one removal after each pause";
  EXPECT_EQ(!seams.pauses.empty(), row.retried);
  int waited = 0;
  for (int pause : seams.pauses) {
    EXPECT_GT(pause, 0);
    waited += pause;
  }
  // The pauses together stay within 1000 ms, and a removal refused to the end may give up only
  // after at least 500 ms of them.
  EXPECT_LE(waited, 1000) << "about a second at most";
  if (row.refusals == refused_for_ever && row.retried) {
    EXPECT_GE(waited, 500) << "gave up only near the bound";
  }
  EXPECT_TRUE(tree.exists("DATA/MORV"));
}

// a.txt was deleted by the walk itself and late.txt is named delete pending, so both are waited
// for; late.txt that is neither fails with no pause at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeletePendingTest,
    ::testing::Values(PendingCase{"GoneAfterAFewRefusals", 3, nullptr, false, true, true},
                      PendingCase{"RefusedForEver", refused_for_ever, nullptr, false, false, true},
                      PendingCase{"AFileTheWalkDeletedIsStillListed", 3, "a.txt", false, true, true},
                      PendingCase{"AnotherProgramsDeletionIsPending", 3, "late.txt", true, true, true},
                      PendingCase{"PendingForEver", refused_for_ever, "late.txt", true, false, true},
                      PendingCase{"AnEntryThatCouldStillGoFailsAtOnce", 3, "late.txt", false, false, false}),
    [](const ::testing::TestParamInfo<PendingCase>& info) { return info.param.name; });

}  // namespace
