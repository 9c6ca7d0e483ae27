// An open folder that has listed its entries once still reaches every entry made after
// that listing, by name, whoever made it: the folder itself (a restore makes a client's
// folder and then fills and stamps it through the module folder's handle), another open
// of the same folder, a plain write by path, or another program of the suite.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "runtime/os/os.h"
#include "tests/support/child.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ChildProcess;
using testing_support::TempDir;

// The new names share a stem so that the folded listing order is easy to state: the List call
// expects "Nova", then "Nova.txt", then the old "staro.txt".
constexpr const char* new_folder = "Nova";
constexpr const char* new_file = "Nova.txt";
constexpr const char* inner_file = "unutra.txt";

// Makes the new folder (holding one file) and the new file beside it by path, as a
// program of the suite does: 0 once both are there.
int make_by_path(const std::string& folder) {
  // Answers 2 when the folder cannot be made and 3 when either file cannot be created or written,
  // so a child's exit status tells the two failures apart.
  const std::string made_folder = folder + "/" + new_folder;
  if (os::platform().make_dir(made_folder) != os::code::ok) return 2;
  // The inner file is made first, inside the new folder, and then the file beside it.
  // Disposition::create_new means a name that already exists counts as a failure, not an
  // overwrite.
  for (const std::string& path : {made_folder + "/" + inner_file, folder + "/" + new_file}) {
    auto file = os::platform().open_file(path, os::Access::read_write, os::Share::shared,
                                         os::Disposition::create_new);
    if (!file.ok() || !file.value()->write_at(0, "data", 4).ok()) return 3;
  }
  return 0;
}

}  // namespace

// Makes the new entries by path in another process, and says "made".
CHILD_ROUTINE(make_new_entries) {
  // The parent's first and only argument is the path of the folder that is already open, "m" under
  // the parent's tree.
  const int status = make_by_path(args.at(0));
  // "made" is sent only on success. The parent needs both that line and an exit status of 0, so a
  // child that fails says nothing and its status carries the 2 or 3.
  if (status == 0) testing_support::tell_parent("made");
  return status;
}

namespace {

// Crossed with every Call by INSTANTIATE_TEST_SUITE_P: each way of making the entries meets each
// by-name call through the handle that was listed before the entries existed.
enum class Maker { this_folder, another_open_of_it, path_in_this_program, another_program };

// Makes the entries as the maker does, through `folder` or beside it.
bool make_entries(Maker maker, os::FolderHandle& folder, const TempDir& tree) {
  // Only this_folder falls through to the creation code after the switch. another_open_of_it
  // reaches it by recursing through a second handle, so the handle the test queries later did not
  // make the entries itself.
  switch (maker) {
    case Maker::this_folder:
      break;
    case Maker::another_open_of_it: {
      auto other = os::platform().open_folder(tree / "m");
      if (!other.ok()) return false;
      return make_entries(Maker::this_folder, *other.value(), tree);
    }
    case Maker::path_in_this_program:
      return make_by_path(tree / "m") == 0;
    case Maker::another_program: {
      // The child receives the same folder path. Reading the line before wait() means the entries
      // exist once "made" arrives.
      ChildProcess child(testing_support::child_command("make_new_entries", {tree / "m"}));
      return child.read_line() == "made" && child.wait() == 0;
    }
  }
  // The contents of the new folder are made through the handle create_folder returns, not through
  // `folder`, as a restore fills a client's folder.
  auto made = folder.create_folder(new_folder);
  if (!made.ok()) return false;
  auto inner = made.value()->create_file(inner_file);
  if (!inner.ok() || !inner.value()->write_at(0, "data", 4).ok()) return false;
  auto file = folder.create_file(new_file);
  return file.ok() && file.value()->write_at(0, "data", 4).ok();
}

using WinCode = os::WinCode;

// Compared with ==, not within a tolerance, against modified_exact, so the fractional part must
// survive the round trip through the platform.
const os::FileTime stamp{2213999999, 123456700};

// One call by name through the folder, and what it must have done; "" when it did.
struct Call {
  const char* name;
  // Returns an empty string when the call did what it must, or otherwise a message that the test's
  // EXPECT_EQ prints.
  std::function<std::string(os::FolderHandle&, const TempDir&)> run;
};

std::string failed(const char* what, os::WinCode code) {
  // An ok code turns into the empty success string, so a final platform call can be returned
  // through failed() as the whole verdict.
  return code == os::code::ok ? std::string() : std::string(what) + " answered " + std::to_string(code);
}

std::string read_through(os::FolderHandle& folder, const std::string& name) {
  auto file = folder.open_entry_for_reading(name);
  // A leading "!" marks an error code, which can never equal "data".
  if (!file.ok()) return "!" + std::to_string(file.code());
  // Eight bytes is more than the four written. The result is cut to the count read_at reports, so
  // "data" compares equal only when exactly those four bytes came back.
  std::string bytes(8, '\0');
  auto got = file.value()->read_at(0, bytes.data(), bytes.size());
  return got.ok() ? bytes.substr(0, got.value()) : "!" + std::to_string(got.code());
}

// Wine ignores the read-only attribute of a folder: a folder is stamped writable.
std::string stamp_and_check(os::FolderHandle& folder, const std::string& name, bool read_only) {
  if (WinCode set = folder.set_entry_time_and_read_only(name, stamp, read_only); set != os::code::ok)
    return failed("set_entry_time_and_read_only", set);
  auto entry = folder.describe(name);
  if (!entry.ok()) return failed("describe", entry.code());
  if (!(entry->modified_exact == stamp)) return "the time was not set";
  if (((entry->attributes & os::attr_readonly) != 0) != read_only)
    return "the read-only attribute was not set";
  // Clears the read-only attribute again and reports a failure to do so as the result.
  return failed("making it writable again", folder.set_entry_time_and_read_only(name, stamp, false));
}

const Call calls[] = {
    {"List",
     [](os::FolderHandle& folder, const TempDir&) -> std::string {
       auto listed = folder.list();
       if (!listed.ok()) return failed("list", listed.code());
       std::string names;
       for (const auto& entry : listed.value()) names += entry.name + ";";
       // The listing must be taken afresh: the one taken before the entries were made held only
       // staro.txt.
       return names == "Nova;Nova.txt;staro.txt;" ? std::string() : "listed " + names;
     }},
    {"Find",
     [](os::FolderHandle& folder, const TempDir&) -> std::string {
       // Spelled all in capitals, so the folded lookup must return the stored spelling "Nova.txt".
       auto found = folder.find("NOVA.TXT");
       if (!found.ok()) return failed("find", found.code());
       return found.value() == new_file ? std::string() : "found " + found.value();
     }},
    {"OpenFolder",
     [](os::FolderHandle& folder, const TempDir&) -> std::string {
       auto opened = folder.open_folder(new_folder);
       if (!opened.ok()) return failed("open_folder", opened.code());
       // Reading the inner file through the opened handle shows the handle is the new folder
       // itself.
       return read_through(*opened.value(), inner_file) == "data" ? std::string() : "not the new folder";
     }},
    {"OpenFileForReading",
     [](os::FolderHandle& folder, const TempDir&) -> std::string {
       const std::string bytes = read_through(folder, new_file);
       return bytes == "data" ? std::string() : "read " + bytes;
     }},
    {"DescribeFolder",
     [](os::FolderHandle& folder, const TempDir&) -> std::string {
       auto entry = folder.describe(new_folder);
       if (!entry.ok()) return failed("describe", entry.code());
       return (entry->attributes & os::attr_directory) != 0 ? std::string() : "not described as a folder";
     }},
    {"DescribeFile",
     [](os::FolderHandle& folder, const TempDir&) -> std::string {
       auto entry = folder.describe(new_file);
       if (!entry.ok()) return failed("describe", entry.code());
       // Four is the length of "data", as written by every maker.
       return entry->size == 4 ? std::string() : "described " + std::to_string(entry->size) + " bytes";
     }},
    {"HeldByAnotherProgram",
     [](os::FolderHandle& folder, const TempDir&) -> std::string {
       auto held = folder.held_by_another_program(new_file);
       if (!held.ok()) return failed("held_by_another_program", held.code());
       // Every maker has finished before this call, including the child, which has been waited
       // for, so any report of "held" is wrong.
       return held.value() ? "held, with no program holding it" : std::string();
     }},
    {"StampFolder",
     [](os::FolderHandle& folder, const TempDir&) { return stamp_and_check(folder, new_folder, false); }},
    {"StampFile",
     [](os::FolderHandle& folder, const TempDir&) { return stamp_and_check(folder, new_file, true); }},
    {"RenameFolder",
     [](os::FolderHandle& folder, const TempDir& tree) -> std::string {
       if (WinCode renamed = folder.rename_entry(new_folder, "Nova2"); renamed != os::code::ok)
         return failed("rename_entry", renamed);
       // Checked by path through the tree, independently of the handle, so the rename must have
       // reached the disk.
       return tree.read("m/Nova2/unutra.txt") == "data" ? std::string() : "not renamed";
     }},
    {"RenameFile",
     [](os::FolderHandle& folder, const TempDir& tree) -> std::string {
       if (WinCode renamed = folder.rename_entry(new_file, "Nova2.txt"); renamed != os::code::ok)
         return failed("rename_entry", renamed);
       return tree.read("m/Nova2.txt") == "data" && !tree.exists("m/Nova.txt") ? std::string()
                                                                               : "not renamed";
     }},
    {"DeleteFile",
     [](os::FolderHandle& folder, const TempDir& tree) -> std::string {
       if (WinCode deleted = folder.delete_entry(new_file); deleted != os::code::ok)
         return failed("delete_entry", deleted);
       return tree.exists("m/Nova.txt") ? "still there" : std::string();
     }},
    {"RemoveFolder",
     [](os::FolderHandle& folder, const TempDir& tree) -> std::string {
       auto opened = folder.open_folder(new_folder);
       if (!opened.ok()) return failed("open_folder", opened.code());
       // The inner file is deleted first, because remove_folder is given the emptied folder's own
       // handle together with its name.
       if (WinCode deleted = opened.value()->delete_entry(inner_file); deleted != os::code::ok)
         return failed("delete_entry inside", deleted);
       if (WinCode removed = folder.remove_folder(new_folder, *opened.value()); removed != os::code::ok)
         return failed("remove_folder", removed);
       // The removal is checked only after the handle is released.
       opened.value().reset();  // the removal takes effect when the last handle closes
       return tree.exists("m/Nova") ? "still there" : std::string();
     }},
};

class NewEntryTest : public ::testing::TestWithParam<std::tuple<Maker, std::size_t>> {
 protected:
  TempDir tree;
};

TEST_P(NewEntryTest, IsReachedByNameAfterTheFolderWasListed) {
  // `which` indexes calls. Range is half-open, so it runs from 0 to the count of calls minus one.
  const auto [maker, which] = GetParam();
  const Call& call = calls[which];
  tree.write("m/staro.txt", "old");
  auto opened = os::platform().open_folder(tree / "m");
  ASSERT_TRUE(opened.ok()) << opened.code();
  os::FolderHandle& folder = *opened.value();
  // The listing and the look-ups a restore makes before it adds anything.
  auto listed = folder.list();
  ASSERT_TRUE(listed.ok()) << listed.code();
  ASSERT_EQ(listed->size(), 1u);
  ASSERT_EQ(folder.describe("staro.txt").code(), os::code::ok);
  ASSERT_EQ(folder.open_folder(new_folder).code(), os::code::file_not_found);
  ASSERT_EQ(folder.describe(new_file).code(), os::code::file_not_found);

  ASSERT_TRUE(make_entries(maker, folder, tree));
  EXPECT_EQ(call.run(folder, tree), "");
  // No call may touch the entry that was there before the listing.
  EXPECT_EQ(tree.read("m/staro.txt"), "old");
}

const char* maker_name(Maker maker) {
  switch (maker) {
    case Maker::this_folder:
      return "ThisFolder";
    case Maker::another_open_of_it:
      return "AnotherOpenOfIt";
    case Maker::path_in_this_program:
      return "PathInThisProgram";
    case Maker::another_program:
      return "AnotherProgram";
  }
  // Reached only by a value outside the four enumerators.
  return "";
}

// Four makers times thirteen calls gives fifty-two tests.
INSTANTIATE_TEST_SUITE_P(Cases, NewEntryTest,
                         ::testing::Combine(::testing::Values(Maker::this_folder, Maker::another_open_of_it,
                                                              Maker::path_in_this_program,
                                                              Maker::another_program),
                                            ::testing::Range(std::size_t{0}, std::size(calls))),
                         [](const ::testing::TestParamInfo<NewEntryTest::ParamType>& info) {
                           // Gives names such as "AnotherProgram_StampFile", with the maker first
                           // and the call second.
                           return std::string(maker_name(std::get<0>(info.param))) + "_" +
                                  calls[std::get<1>(info.param)].name;
                         });

}  // namespace
