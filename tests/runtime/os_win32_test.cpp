// What only the Windows layer has: paths beyond MAX_PATH, names converted through the
// runtime's code page, reparse points, Windows' own byte-range locks, and files that no
// one can cut short beneath an open that reads them.
#include <gtest/gtest.h>
#include <windows.h>

#include "runtime/os/os.h"
#include "runtime/text/codepage.h"
#include "tests/runtime/os_fixtures.h"
#include "tests/support/host.h"
#include "tests/support/temp_dir.h"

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

// Names reach the system through the runtime's code page. A character the code page
// lacks comes back as "?" (above 255) or its low byte, and such a name no longer
// reaches the file.
class NameConversionTest : public ::testing::Test {
 protected:
  TempDir tree;
  void SetUp() override {
    for (const wchar_t* name : {L"\\\u010Dvor.txt", L"\\\u00C6ther.txt"}) {
      HANDLE file = CreateFileW((std::wstring(tree.path().begin(), tree.path().end()) + name).c_str(),
                                GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      CloseHandle(file);
    }
  }
  void TearDown() override { rt::set_runtime_codepage(rt::CodePage::cp437); }
};

TEST_F(NameConversionTest, UnderCodePage437ALetterItLacksBecomesAQuestionMark) {
  rt::set_runtime_codepage(rt::CodePage::cp437);
  EXPECT_TRUE(listed(tree.path(), "?vor.txt"));
  EXPECT_TRUE(listed(tree.path(), "\x92ther.txt"));  // Æ is in code page 437
  EXPECT_EQ(os::platform().delete_file(tree.path() + "\\?vor.txt"), os::code::invalid_name);
  EXPECT_EQ(os::platform().delete_file(tree.path() + "\\\x92ther.txt"), os::code::ok);
}

TEST_F(NameConversionTest, UnderWindows1250CroatianLettersPassAndOthersLeaveTheirLowByte) {
  rt::set_runtime_codepage(rt::CodePage::cp1250);
  EXPECT_TRUE(listed(tree.path(), "\xE8vor.txt"));
  EXPECT_TRUE(listed(tree.path(), "\xC6ther.txt"));  // Æ is not; its low byte reads as Ć
  EXPECT_EQ(os::platform().delete_file(tree.path() + "\\\xC6ther.txt"), os::code::file_not_found);
  EXPECT_EQ(os::platform().delete_file(tree.path() + "\\\xE8vor.txt"), os::code::ok);
}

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
