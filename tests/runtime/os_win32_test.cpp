// What only the Windows layer has: paths beyond MAX_PATH, the system's UTF-16 names
// kept whole, reparse points and Wine's Unix links, Windows' own byte-range locks, and
// files that no one can cut short beneath an open that reads them.
#include <gtest/gtest.h>
#include <windows.h>

#include "runtime/os/os.h"
#include "runtime/text/codepage.h"
#include "tests/runtime/os_fixtures.h"
#include "tests/support/host.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wide.h"

namespace {

using os_testing::FileReadTest;
using os_testing::read_text;
using testing_support::TempDir;

bool listed(const std::string& folder, const std::string& name) {
  auto entries = os::platform().list_dir(folder);
  if (!entries.ok()) return false;
  for (const auto& entry : entries.value()) {
    if (entry.name == name) return true;
  }
  return false;
}

class LongPathTest : public ::testing::Test {
 protected:
  TempDir tree;
  std::vector<std::string> levels;

  // Folders 30 levels deep with 30-character names: more than 900 characters in all.
  void SetUp() override {
    std::string folder = tree.path();
    for (int level = 0; level < 30; ++level) {
      folder += "\\podmapa-s-dugim-imenom-broj-" + std::to_string(level % 10);
      ASSERT_EQ(os::platform().make_dir(folder), os::code::ok) << folder.size();
      levels.push_back(folder);
    }
    auto created = os::platform().open_file(folder + "\\spis.txt", os::Access::read_write,
                                            os::Share::exclusive, os::Disposition::create_new);
    ASSERT_TRUE(created.ok()) << created.code();
    ASSERT_TRUE(created.value()->write_at(0, "spis", 4).ok());
  }
};

TEST_F(LongPathTest, AFolderBeyondMaxPathIsListedEmptiedAndRemoved) {
  ASSERT_GT(levels.back().size(), 900u);
  EXPECT_TRUE(listed(levels.back(), "spis.txt"));
  EXPECT_EQ(os::platform().delete_file(levels.back() + "\\spis.txt"), os::code::ok);
  for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
    ASSERT_EQ(os::platform().remove_dir(*level), os::code::ok) << *level;
  }
  EXPECT_FALSE(tree.exists("podmapa-s-dugim-imenom-broj-0"));
}

TEST_F(LongPathTest, AnOpenFolderBeyondMaxPathReachesItsEntries) {
  auto bottom = os::platform().open_folder(levels.back());
  ASSERT_TRUE(bottom.ok()) << bottom.code();
  EXPECT_EQ(bottom.value()->delete_entry("spis.txt"), os::code::ok);
  EXPECT_FALSE(listed(levels.back(), "spis.txt"));
}

// Names are the system's own: listed as the UTF-8 of their UTF-16 (a lone surrogate,
// which Windows allows, in three bytes of its own) and reached by that name again,
// whatever the runtime's code page. The code page meets a name only where it is shown,
// a letter it lacks as "?".
struct SystemName {
  const char* what;
  const wchar_t* wide;
  const char* listed;
  const char* shown_in_1250;
  const char* shown_in_437;
};

const SystemName system_names[] = {
    {"Croatian", L"ra\u010Dun_2024.txt", "ra\xC4\x8Dun_2024.txt", "ra\xE8un_2024.txt", "ra?un_2024.txt"},
    {"in 437 only", L"\u00C6ther.txt", "\xC3\x86ther.txt", "?ther.txt", "\x92ther.txt"},
    {"in no code page", L"\u65E5\u672C.txt", "\xE6\x97\xA5\xE6\x9C\xAC.txt", "??.txt", "??.txt"},
    {"beyond the plane", L"\U0001F600.txt", "\xF0\x9F\x98\x80.txt", "?.txt", "?.txt"},
    {"lone surrogate", L"\xD800lone.txt", "\xED\xA0\x80lone.txt", "?lone.txt", "?lone.txt"},
};

class SystemNameTest : public ::testing::TestWithParam<rt::CodePage> {
 protected:
  TempDir tree;
  std::vector<const SystemName*> made;
  void SetUp() override {
    rt::set_runtime_codepage(GetParam());
    const std::wstring folder(tree.path().begin(), tree.path().end());
    for (const SystemName& name : system_names) {
      HANDLE file = CreateFileW((folder + L"\\" + name.wide).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE) {
        // Wine keeps names as UTF-8 on the Unix side, where a lone surrogate has no form.
        EXPECT_FALSE(testing_support::wine_version().empty()) << name.what << ": " << GetLastError();
        continue;
      }
      CloseHandle(file);
      made.push_back(&name);
    }
  }
  void TearDown() override { rt::set_runtime_codepage(rt::CodePage::cp437); }
};

TEST_P(SystemNameTest, EveryNameIsListedReachedAndShownInTheCodePage) {
  ASSERT_GE(made.size(), 4u);
  auto folder = os::platform().open_folder(tree.path());
  ASSERT_TRUE(folder.ok()) << folder.code();
  for (const SystemName* name : made) {
    EXPECT_TRUE(listed(tree.path(), name->listed)) << name->what;
    EXPECT_EQ(os::display_name(name->listed),
              GetParam() == rt::CodePage::cp1250 ? name->shown_in_1250 : name->shown_in_437)
        << name->what;
    EXPECT_EQ(folder.value()->delete_entry(name->listed), os::code::ok) << name->what;
  }
  auto left = folder.value()->list();
  ASSERT_TRUE(left.ok());
  EXPECT_TRUE(left->empty()) << left->size() << " entries left";
}

TEST_P(SystemNameTest, APathIsReachedByItsSystemText) {
  for (const SystemName* name : made) {
    const std::string path = tree.path() + "\\" + name->listed;
    auto entry = os::platform().stat_entry(path);
    ASSERT_TRUE(entry.ok()) << name->what << ": " << entry.code();
    EXPECT_EQ(entry->name, name->listed) << name->what;
    EXPECT_EQ(os::platform().delete_file(path), os::code::ok) << name->what;
    EXPECT_FALSE(listed(tree.path(), name->listed)) << name->what;
  }
}

// Text that no UTF-16 name gives (here "\xE8" as Windows-1250 writes č, which is no
// UTF-8) reaches no file, and so never one of another name.
TEST_P(SystemNameTest, TextThatNoNameGivesReachesNoFile) {
  auto folder = os::platform().open_folder(tree.path());
  ASSERT_TRUE(folder.ok()) << folder.code();
  for (const char* text : {"ra\xE8un_2024.txt", "\xC3ther.txt", "\xED\xA0\x80\xED\xB0\x80.txt"}) {
    EXPECT_EQ(folder.value()->delete_entry(text), os::code::invalid_name) << text;
    EXPECT_EQ(os::platform().delete_file(tree.path() + "\\" + text), os::code::invalid_name) << text;
  }
  EXPECT_TRUE(listed(tree.path(), "ra\xC4\x8Dun_2024.txt"));
}

INSTANTIATE_TEST_SUITE_P(CodePages, SystemNameTest,
                         ::testing::Values(rt::CodePage::cp437, rt::CodePage::cp1250), [](const auto& info) {
                           return std::string(info.param == rt::CodePage::cp1250 ? "Windows1250"
                                                                                 : "CodePage437");
                         });

class ReparsePointTest : public ::testing::Test {
 protected:
  TempDir tree;
  void SetUp() override {
    tree.write("outside/keep.txt", "k");
    tree.make_dirs("MODULE");
    ASSERT_TRUE(testing_support::make_link(tree / "MODULE/KL_004", tree / "outside"));
  }
};

TEST_F(ReparsePointTest, IsListedAsALinkAndNeverListedThrough) {
  auto entry = os::platform().stat_entry(tree / "MODULE/KL_004");
  ASSERT_TRUE(entry.ok()) << entry.code();
  EXPECT_EQ(os::attribute_letters(entry->attributes), "L");
  EXPECT_EQ(os::platform().list_dir(tree / "MODULE/KL_004").code(), os::code::directory);
}

// The two removals a link to a folder meets: as a folder (DIRREMOVE) and as a file
// (FERASE, which the tool calls for every entry that is no folder).
struct LinkRemoval {
  const char* name;
  os::WinCode (*remove)(const std::string& path);
};

class ReparsePointRemovalTest : public ReparsePointTest, public ::testing::WithParamInterface<LinkRemoval> {};

TEST_P(ReparsePointRemovalTest, RemovesTheLinkAndItsTargetSurvives) {
  const os::WinCode removed = GetParam().remove(tree / "MODULE/KL_004");
  EXPECT_EQ(tree.read("outside/keep.txt"), "k");
  if (!testing_support::wine_version().empty()) {
    EXPECT_EQ(removed, os::code::access_denied);
    GTEST_SKIP() << testing_support::wine_follows_links;
  }
  EXPECT_EQ(removed, os::code::ok);
  EXPECT_FALSE(tree.exists("MODULE/KL_004"));
}

INSTANTIATE_TEST_SUITE_P(
    Removals, ReparsePointRemovalTest,
    ::testing::Values(
        LinkRemoval{"AsAFolder", [](const std::string& path) { return os::platform().remove_dir(path); }},
        LinkRemoval{"AsAFile", [](const std::string& path) { return os::platform().delete_file(path); }}),
    [](const ::testing::TestParamInfo<LinkRemoval>& info) { return info.param.name; });

// Wine shows a Unix link to a file as the file itself (its attributes, its file index)
// and opens the target through it even when told to open the link, so a deletion of
// the link would take the target. The layer deletes nothing through a handle that is
// not the entry it listed.
TEST(UnixLinkTest, ALinkToAFileIsRefusedAndItsTargetSurvives) {
  TempDir tree;
  tree.write("outside/keep.txt", "k");
  tree.make_dirs("MODULE/KL_005");
  if (!testing_support::make_unix_link(tree / "MODULE/KL_005/poveznica.txt", tree / "outside/keep.txt"))
    GTEST_SKIP() << "Unix links exist under Wine only";
  auto folder = os::platform().open_folder(tree / "MODULE/KL_005");
  ASSERT_TRUE(folder.ok()) << folder.code();
  EXPECT_EQ(folder.value()->delete_entry("poveznica.txt"), os::code::access_denied);
  EXPECT_EQ(os::platform().delete_file(tree / "MODULE/KL_005/poveznica.txt"), os::code::access_denied);
  EXPECT_EQ(folder.value()->open_folder("poveznica.txt").code(), os::code::directory);
  EXPECT_EQ(tree.read("outside/keep.txt"), "k");
  EXPECT_TRUE(listed(tree / "MODULE/KL_005", "poveznica.txt"));
}

// Windows mounts a volume in a folder as a reparse point naming the volume: it is a link
// (L), never a folder the layer enters, so nothing on the mounted volume is listed or
// reached through it.
TEST(MountPointTest, AVolumeMountedInAFolderIsALinkNeverEntered) {
  TempDir tree;
  tree.make_dirs("MODULE/KL_005");
  const std::wstring mount_point = testing_support::wide(tree / "MODULE/KL_005/arhiva");
  if (!testing_support::make_mount_point(tree / "MODULE/KL_005/arhiva"))
    GTEST_SKIP() << "Wine makes no reparse points (FSCTL_SET_REPARSE_POINT answers 50), and shows a Unix "
                    "mount point as a plain folder, which the layer cannot tell from one";
  // The mount point goes as a link before the temporary folder is removed: the volume stays.
  struct Unmount {
    const std::wstring& folder;
    ~Unmount() { RemoveDirectoryW(folder.c_str()); }
  } unmount{mount_point};
  auto entry = os::platform().stat_entry(tree / "MODULE/KL_005/arhiva");
  ASSERT_TRUE(entry.ok()) << entry.code();
  EXPECT_EQ(os::attribute_letters(entry->attributes), "L");
  EXPECT_EQ(os::platform().list_dir(tree / "MODULE/KL_005/arhiva").code(), os::code::directory);
  EXPECT_EQ(os::platform().open_folder(tree / "MODULE/KL_005/arhiva").code(), os::code::directory);
  auto folder = os::platform().open_folder(tree / "MODULE/KL_005");
  ASSERT_TRUE(folder.ok()) << folder.code();
  EXPECT_EQ(folder.value()->open_folder("arhiva").code(), os::code::directory);
}

// Windows locks are mandatory: a locked range cannot be read through another open. The
// tool's locks lie far beyond the table's data, so no read of the table ever meets one.
TEST(MandatoryLockTest, ALockedRangeCannotBeReadThroughAnotherOpen) {
  if (!testing_support::wine_version().empty())
    GTEST_SKIP() << "Wine has no mandatory locking: a locked range reads through another handle";
  TempDir tree;
  tree.write("t.dbf", "0123456789");
  auto open = [&] {
    return std::move(os::platform()
                         .open_file(tree / "t.dbf", os::Access::read_write, os::Share::shared,
                                    os::Disposition::open_existing)
                         .value());
  };
  os::File locker = open(), reader = open();
  ASSERT_EQ(locker->lock(2, 3, os::LockWait::no), os::code::ok);
  char bytes[4];
  EXPECT_EQ(reader->read_at(3, bytes, 1).code(), os::code::lock_violation);
  EXPECT_TRUE(reader->read_at(6, bytes, 4).ok());
}

// Reads are served from a view of the file, and Windows cuts no file short beneath a
// view: a program that cuts a table the tool is reading, without the exclusive open a
// pack takes, is refused rather than leave the tool's reads past the new end. Once the
// tool's open is closed the same cut goes through.
TEST_F(FileReadTest, WhileAnOpenReadsTheFileAnotherOpenCannotCutIt) {
  os::File reader = filled(200000, 'r');
  ASSERT_TRUE(reader);
  ASSERT_EQ(read_text(*reader, 150000, 3), "rrr");
  testing_support::ChildProcess refused(testing_support::child_command("cut_shared", {path, "100"}));
  EXPECT_EQ(refused.wait(), 1);
  EXPECT_EQ(read_text(*reader, 199990, 20), std::string(10, 'r'));

  reader.reset();
  testing_support::ChildProcess done(testing_support::child_command("cut_shared", {path, "100"}));
  EXPECT_EQ(done.wait(), 0);
  EXPECT_EQ(tree.read("t.dbf").size(), 100u);
}

}  // namespace

// Cuts the file through a shared open: 0 when it was cut, 1 when Windows refused because
// the file is viewed, 2 otherwise.
CHILD_ROUTINE(cut_shared) {
  os::File file = os_testing::open_file(args.at(0));
  if (!file) return 2;
  constexpr os::WinCode user_mapped_file = 1224;
  const os::WinCode cut = file->truncate(std::stoull(args.at(1)));
  return cut == os::code::ok ? 0 : cut == user_mapped_file ? 1 : 2;
}
