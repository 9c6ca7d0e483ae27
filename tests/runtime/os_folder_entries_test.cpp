// What an open folder does to one entry for an archive and its restore: reads a file
// while others keep using it, tells whether another program holds an entry, makes files
// and folders without ever replacing one, renames within itself, and sets an entry's
// exact time and read-only attribute. Each is tried on a table of entries: a file, a
// folder, a link, a missing name, a name that exists already, a read-only file.
#include <gtest/gtest.h>

#include <functional>

#include "runtime/os/os.h"
#include "tests/support/child.h"
#include "tests/support/host.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ChildProcess;
using testing_support::TempDir;

// The entries every table starts from, in the folder "m".
enum class Kind { missing, file, read_only_file, folder, folder_link, file_link };

// Each test builds folder "m" holding one entry, together with "outside/target.txt", and opens
// "m". Finding outside/target.txt unchanged afterwards shows that no operation reached through a
// link.
class FolderEntryTest : public ::testing::Test {
 protected:
  TempDir tree;
  // Stays null when "m" cannot be opened, and prepare then returns false.
  os::Folder folder;

  // Puts an entry of the kind under `name` in "m" and opens "m"; false when this system
  // cannot make it (a link to a file on Windows itself).
  bool prepare(Kind kind, const std::string& name) {
    // "m" is made even for Kind::missing, which puts no entry in it.
    tree.make_dirs("m");
    // Rewritten on every call, so calling prepare twice, as the rename test does, leaves the same
    // content.
    tree.write("outside/target.txt", "outside");
    bool made = true;
    switch (kind) {
      case Kind::missing:
        break;
      case Kind::file:
        tree.write("m/" + name, "data");
        break;
      case Kind::read_only_file:
        tree.write("m/" + name, "data");
        testing_support::make_read_only(tree / ("m/" + name));
        break;
      case Kind::folder:
        tree.write("m/" + name + "/inner.txt", "inner");
        break;
      case Kind::folder_link:
        made = testing_support::make_link(tree / ("m/" + name), tree / "outside");
        break;
      case Kind::file_link:
        made = testing_support::make_unix_link(tree / ("m/" + name), tree / "outside/target.txt");
        break;
    }
    // "m" is opened only after the entry is in place; a second call replaces the earlier folder
    // handle.
    auto opened = os::platform().open_folder(tree / "m");
    EXPECT_TRUE(opened.ok()) << opened.code();
    if (opened.ok()) folder = std::move(opened.value());
    return made && folder != nullptr;
  }

  // On failure the failure is recorded and a default DirEntry is returned, so the caller can go
  // on.
  os::DirEntry described(const std::string& name) {
    auto entry = folder->describe(name);
    EXPECT_TRUE(entry.ok()) << name << ": " << entry.code();
    return entry.ok() ? entry.value() : os::DirEntry{};
  }
};

// The whole file, read in one piece of its size (a piece small reads are made of).
std::string read_all(os::FileHandle& file) {
  // The size is taken first and the whole file is read in one call; a shorter read is trimmed, and
  // any error comes back as "!" followed by its code.
  auto size = file.size();
  if (!size.ok()) return "!" + std::to_string(size.code());
  std::string bytes(static_cast<std::size_t>(size.value()), '\0');
  auto got = file.read_at(0, bytes.data(), bytes.size());
  if (!got.ok()) return "!" + std::to_string(got.code());
  bytes.resize(got.value());
  return bytes;
}

struct ReadCase {
  const char* name;
  Kind kind;
  os::WinCode code;  // 0: opened, reads "data"
};

class OpenForReadingTest : public FolderEntryTest, public ::testing::WithParamInterface<ReadCase> {};

// Only a regular file is opened: a folder gives the directory code, a link gives access_denied
// even when its target is readable, and a missing name gives file_not_found.
TEST_P(OpenForReadingTest, OpensOnlyARegularFileItself) {
  const ReadCase& row = GetParam();
  // prepare returns false when a link to a file cannot be made here.
  if (!prepare(row.kind, "e")) GTEST_SKIP() << testing_support::no_file_links;
  auto opened = folder->open_entry_for_reading("e");
  ASSERT_EQ(opened.code(), row.code);
  if (opened.ok()) {
    EXPECT_EQ(read_all(*opened.value()), "data");
  }
  EXPECT_EQ(tree.read("outside/target.txt"), "outside");
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenForReadingTest,
                         ::testing::Values(ReadCase{"File", Kind::file, os::code::ok},
                                           ReadCase{"ReadOnlyFile", Kind::read_only_file, os::code::ok},
                                           ReadCase{"Folder", Kind::folder, os::code::directory},
                                           ReadCase{"FolderLink", Kind::folder_link, os::code::access_denied},
                                           ReadCase{"FileLink", Kind::file_link, os::code::access_denied},
                                           ReadCase{"Missing", Kind::missing, os::code::file_not_found}),
                         [](const ::testing::TestParamInfo<ReadCase>& info) {
                           return std::string(info.param.name);
                         });

// The archive reads a file while the suite's programs go on with it: they write it and
// cut it short meanwhile, and the open goes on reading what is there.
TEST_F(FolderEntryTest, AFileOpenForReadingStaysOpenToOthers) {
  ASSERT_TRUE(prepare(Kind::file, "e"));
  auto reading = folder->open_entry_for_reading("e");
  ASSERT_TRUE(reading.ok()) << reading.code();
  EXPECT_EQ(read_all(*reading.value()), "data");
  auto other = os::platform().open_file(tree / "m/e", os::Access::read_write, os::Share::shared,
                                        os::Disposition::open_existing);
  ASSERT_TRUE(other.ok()) << other.code();
  ASSERT_EQ(other.value()->write_at(0, "DATA+", 5).code(), os::code::ok);
  // Writing 5 bytes at 0 over the 4-byte "data" overwrites it and extends it by one byte.
  EXPECT_EQ(read_all(*reading.value()), "DATA+");
  EXPECT_EQ(other.value()->truncate(2), os::code::ok);
  EXPECT_EQ(read_all(*reading.value()), "DA");
}

// A program that holds the file with no sharing keeps the reader out, as Windows does.
TEST_F(FolderEntryTest, AFileHeldExclusivelyIsNotOpenedForReading) {
  // An exclusive open refuses the reader with sharing_violation; once the exclusive handle is
  // reset and closed, the same open succeeds.
  ASSERT_TRUE(prepare(Kind::file, "e"));
  auto exclusive = os::platform().open_file(tree / "m/e", os::Access::read_write, os::Share::exclusive,
                                            os::Disposition::open_existing);
  ASSERT_TRUE(exclusive.ok()) << exclusive.code();
  EXPECT_EQ(folder->open_entry_for_reading("e").code(), os::code::sharing_violation);
  exclusive.value().reset();
  EXPECT_TRUE(folder->open_entry_for_reading("e").ok());
}

// A file the plain program holds open, or a folder a second process of this binary has
// as its current directory (work_in_folder, os_folder_test.cpp).
enum class Holder { none, plain_program_holds, program_works_in };

struct HeldCase {
  const char* name;
  Kind kind;
  Holder holder;
  os::WinCode code;  // 0: answered
  bool held;
};

class HeldByAnotherProgramTest : public FolderEntryTest, public ::testing::WithParamInterface<HeldCase> {};

// The answer is true for a held file or read-only file and for a folder another process works in.
// It is false for free entries and a folder link, and file_not_found for a missing name. Once the
// holder ends the answer turns false, and no content changes.
TEST_P(HeldByAnotherProgramTest, AnswersAsTheDeletionWouldFindAndChangesNothing) {
  const HeldCase& row = GetParam();
  ASSERT_TRUE(prepare(row.kind, "e"));
  std::unique_ptr<ChildProcess> holder;
  if (row.holder == Holder::plain_program_holds)
    holder = std::make_unique<ChildProcess>(std::vector<std::string>{PLAIN_PROBE, "hold", tree / "m/e"});
  if (row.holder == Holder::program_works_in)
    holder = std::make_unique<ChildProcess>(testing_support::child_command("work_in_folder"),
                                            std::vector<std::pair<std::string, std::string>>{}, tree / "m/e");
  if (holder) {
    // The check must not run until the holder has reported that it holds the entry.
    ASSERT_EQ(holder->read_line(), "ready");
  }
  auto held = folder->held_by_another_program("e");
  ASSERT_EQ(held.code(), row.code);
  if (held.ok()) {
    EXPECT_EQ(held.value(), row.held);
  }
  if (holder) {
    holder->close_input();
    holder->wait();
    auto after = folder->held_by_another_program("e");
    ASSERT_TRUE(after.ok()) << after.code();
    EXPECT_FALSE(after.value()) << "once the holder has ended";
  }
  // Asking must not change the entry: a file keeps "data" and a folder keeps inner.txt.
  if (row.kind == Kind::file || row.kind == Kind::read_only_file) {
    EXPECT_EQ(tree.read("m/e"), "data");
  }
  if (row.kind == Kind::folder) {
    EXPECT_EQ(tree.read("m/e/inner.txt"), "inner");
  }
  EXPECT_EQ(tree.read("outside/target.txt"), "outside");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldByAnotherProgramTest,
    ::testing::Values(HeldCase{"FreeFile", Kind::file, Holder::none, os::code::ok, false},
                      HeldCase{"HeldFile", Kind::file, Holder::plain_program_holds, os::code::ok, true},
                      HeldCase{"FreeReadOnlyFile", Kind::read_only_file, Holder::none, os::code::ok, false},
                      HeldCase{"HeldReadOnlyFile", Kind::read_only_file, Holder::plain_program_holds,
                               os::code::ok, true},
                      HeldCase{"FreeFolder", Kind::folder, Holder::none, os::code::ok, false},
                      HeldCase{"FolderWorkedIn", Kind::folder, Holder::program_works_in, os::code::ok, true},
                      HeldCase{"FolderLink", Kind::folder_link, Holder::none, os::code::ok, false},
                      HeldCase{"Missing", Kind::missing, Holder::none, os::code::file_not_found, false}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

struct CreateCase {
  const char* name;
  Kind existing;
  bool folder;       // create_folder, else create_file
  os::WinCode code;  // 0: made
};

class CreateEntryTest : public FolderEntryTest, public ::testing::WithParamInterface<CreateCase> {};

// An existing name of any kind is refused. create_folder answers already_exists and create_file
// answers file_exists, and the old content stays as it was.
TEST_P(CreateEntryTest, MakesANewEntryAndNeverReplacesOne) {
  const CreateCase& row = GetParam();
  if (!prepare(row.existing, "e")) GTEST_SKIP() << testing_support::no_file_links;
  // Taken before the call and compared after a refusal.
  const std::string before = tree.read("m/e");
  if (row.folder) {
    auto made = folder->create_folder("e");
    ASSERT_EQ(made.code(), row.code);
    if (made.ok()) {
      // A new folder's handle can make entries inside it.
      auto sub = made.value()->create_file("inside.txt");
      ASSERT_TRUE(sub.ok()) << sub.code();
      EXPECT_TRUE(tree.exists("m/e/inside.txt"));
    }
  } else {
    auto made = folder->create_file("e");
    ASSERT_EQ(made.code(), row.code);
    if (made.ok()) {
      ASSERT_EQ(made.value()->write_at(0, "new", 3).code(), os::code::ok);
      // Nothing else reads a file while it is being written.
      EXPECT_EQ(
          os::platform()
              .open_file(tree / "m/e", os::Access::read, os::Share::shared, os::Disposition::open_existing)
              .code(),
          os::code::sharing_violation);
      // Resetting closes the creating handle, after which "new" is what the file holds.
      made.value().reset();
      EXPECT_EQ(tree.read("m/e"), "new");
    }
  }
  if (row.code != os::code::ok) {
    EXPECT_EQ(tree.read("m/e"), before);
  }
  EXPECT_EQ(tree.read("outside/target.txt"), "outside");
  // A missing outside/e shows that no create was carried through the link into "outside".
  EXPECT_FALSE(tree.exists("outside/e"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreateEntryTest,
    ::testing::Values(CreateCase{"NewFolder", Kind::missing, true, os::code::ok},
                      CreateCase{"FolderOverFile", Kind::file, true, os::code::already_exists},
                      CreateCase{"FolderOverFolder", Kind::folder, true, os::code::already_exists},
                      CreateCase{"FolderOverLink", Kind::folder_link, true, os::code::already_exists},
                      CreateCase{"NewFile", Kind::missing, false, os::code::ok},
                      CreateCase{"FileOverFile", Kind::file, false, os::code::file_exists},
                      CreateCase{"FileOverReadOnlyFile", Kind::read_only_file, false, os::code::file_exists},
                      CreateCase{"FileOverFolder", Kind::folder, false, os::code::file_exists},
                      CreateCase{"FileOverFileLink", Kind::file_link, false, os::code::file_exists}),
    [](const ::testing::TestParamInfo<CreateCase>& info) { return std::string(info.param.name); });

struct RenameCase {
  const char* name;
  Kind from;
  Kind to;  // what already has the new name
  os::WinCode code;
};

class RenameInFolderTest : public FolderEntryTest, public ::testing::WithParamInterface<RenameCase> {};

// rename_entry never replaces: an existing new name of any kind gives already_exists, and both
// entries keep their bytes.
TEST_P(RenameInFolderTest, RenamesWithoutReplacing) {
  const RenameCase& row = GetParam();
  // The target name is prepared first; because each prepare call reopens "m", the folder handle
  // used is the one from the second call.
  ASSERT_TRUE(prepare(row.to, "new"));
  ASSERT_TRUE(prepare(row.from, "old"));
  // For a folder, the bytes compared are those of its inner.txt.
  const std::string old_bytes = tree.read(row.from == Kind::folder ? "m/old/inner.txt" : "m/old");
  const std::string new_bytes = tree.read(row.to == Kind::folder ? "m/new/inner.txt" : "m/new");
  ASSERT_EQ(folder->rename_entry("old", "new"), row.code);
  if (row.code == os::code::ok) {
    EXPECT_FALSE(tree.exists("m/old"));
    EXPECT_EQ(tree.read(row.from == Kind::folder ? "m/new/inner.txt" : "m/new"), old_bytes);
  } else {
    EXPECT_EQ(tree.read(row.from == Kind::folder ? "m/old/inner.txt" : "m/old"), old_bytes);
    EXPECT_EQ(tree.read(row.to == Kind::folder ? "m/new/inner.txt" : "m/new"), new_bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenameInFolderTest,
    ::testing::Values(RenameCase{"File", Kind::file, Kind::missing, os::code::ok},
                      RenameCase{"ReadOnlyFile", Kind::read_only_file, Kind::missing, os::code::ok},
                      RenameCase{"Folder", Kind::folder, Kind::missing, os::code::ok},
                      RenameCase{"FileOverFile", Kind::file, Kind::file, os::code::already_exists},
                      RenameCase{"FileOverReadOnlyFile", Kind::file, Kind::read_only_file,
                                 os::code::already_exists},
                      RenameCase{"FolderOverFolder", Kind::folder, Kind::folder, os::code::already_exists},
                      RenameCase{"FileOverFolder", Kind::file, Kind::folder, os::code::already_exists},
                      RenameCase{"Missing", Kind::missing, Kind::missing, os::code::file_not_found}),
    [](const ::testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.name); });

// A file held by another program is not renamed: the call gives sharing_violation, "old" keeps its
// data and no "new" appears.
TEST_F(FolderEntryTest, AFileAnotherProgramHoldsIsNotRenamed) {
  ASSERT_TRUE(prepare(Kind::file, "old"));
  ChildProcess plain({PLAIN_PROBE, "hold", tree / "m/old"});
  ASSERT_EQ(plain.read_line(), "ready");
  EXPECT_EQ(folder->rename_entry("old", "new"), os::code::sharing_violation);
  EXPECT_EQ(tree.read("m/old"), "data");
  EXPECT_FALSE(tree.exists("m/new"));
}

struct StampCase {
  const char* name;
  Kind kind;
  bool read_only;
  os::WinCode code;
};

class EntryStampTest : public FolderEntryTest, public ::testing::WithParamInterface<StampCase> {};

// The exact times a restore puts back: past 2038, and with a fraction of a second that
// Windows keeps too (100 ns).
const os::FileTime stamps[] = {{2213999999, 123456700}, {1609502523, 0}};

// For each stamp, both describe and list must report the exact time set, and the read-only bit
// must match the row.
TEST_P(EntryStampTest, SetsTheExactTimeAndTheReadOnlyAttribute) {
  const StampCase& row = GetParam();
  ASSERT_TRUE(prepare(row.kind, "e"));
  if (row.kind == Kind::folder && row.read_only && !testing_support::wine_version().empty())
    GTEST_SKIP() << "Wine 8 ignores the read-only attribute of a folder";
  for (const os::FileTime& stamp : stamps) {
    ASSERT_EQ(folder->set_entry_time_and_read_only("e", stamp, row.read_only), row.code);
    // A refused row, such as the missing name, is still tried with both stamps.
    if (row.code != os::code::ok) continue;
    const os::DirEntry entry = described("e");
    EXPECT_EQ(entry.modified_exact, stamp) << stamp.seconds;
    EXPECT_EQ((entry.attributes & os::attr_readonly) != 0, row.read_only);
    auto listed = folder->list();
    ASSERT_TRUE(listed.ok());
    // "m" holds only the entry "e", so the list has exactly one entry.
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().modified_exact, stamp);
  }
  // Setting the time and the attribute must not change a file's content.
  if (row.code == os::code::ok && row.kind != Kind::folder) {
    EXPECT_EQ(tree.read("m/e"), "data");
  }
  EXPECT_EQ(tree.read("outside/target.txt"), "outside");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryStampTest,
    ::testing::Values(StampCase{"FileMadeReadOnly", Kind::file, true, os::code::ok},
                      StampCase{"FileKeptWritable", Kind::file, false, os::code::ok},
                      StampCase{"ReadOnlyFileMadeWritable", Kind::read_only_file, false, os::code::ok},
                      StampCase{"ReadOnlyFileKeptReadOnly", Kind::read_only_file, true, os::code::ok},
                      StampCase{"Folder", Kind::folder, false, os::code::ok},
                      StampCase{"FolderMadeReadOnly", Kind::folder, true, os::code::ok},
                      StampCase{"Missing", Kind::missing, false, os::code::file_not_found}),
    [](const ::testing::TestParamInfo<StampCase>& info) { return std::string(info.param.name); });

// A restore asks how much room the folder it writes into has, spelled as the tool spells
// paths.
TEST_F(FolderEntryTest, FreeSpaceIsAnsweredForASpelledFolder) {
  tree.make_dirs("ARHIVA");
  // A folder spelled with backslashes and in another case, or with forward slashes, gets an answer
  // above zero; a missing path gets 0.
  EXPECT_GT(os::platform().free_disk_bytes(tree.path() + "\\arhiva"), 0u);
  EXPECT_GT(os::platform().free_disk_bytes(tree.path() + "/ARHIVA"), 0u);
  EXPECT_EQ(os::platform().free_disk_bytes(tree.path() + "\\none\\none"), 0u);
}

}  // namespace
