// A restore that fails midway leaves what was there: a disk that fills, a file or a
// rename the system refuses, too little room from the start. The restore runs in this
// process on a platform that fails the chosen call; DATA is compared before and after.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "app/client_table.h"
#include "app/restore.h"
#include "app/tool_run.h"
#include "engine/db.h"
#include "runtime/text/codepage.h"
#include "tests/app/restore_fixture.h"

namespace {

using app_testing::RestoreTest;

// What the platform refuses: the calls after so many have gone through (-1: none).
struct Faults {
  int files = -1;           // create_file
  std::int64_t bytes = -1;  // bytes written, over every file: then 112, the disk full
  int renames = -1;         // rename_entry
  std::uint64_t free_bytes = std::numeric_limits<std::uint64_t>::max();
};

bool spend(auto& left, std::int64_t amount = 1) {
  if (left < 0) return true;
  if (left < amount) return false;
  left -= static_cast<std::remove_reference_t<decltype(left)>>(amount);
  return true;
}

class FaultyFile final : public os::FileWrapper {
 public:
  FaultyFile(os::File target, Faults& faults) : os::FileWrapper(std::move(target)), faults_(faults) {}
  os::Result<std::size_t> write_at(std::uint64_t offset, const void* data, std::size_t n) override {
    if (!spend(faults_.bytes, static_cast<std::int64_t>(n)))
      return os::Result<std::size_t>::failure(os::code::disk_full);
    return target().write_at(offset, data, n);
  }

 private:
  Faults& faults_;
};

class FaultyFolder final : public os::FolderWrapper {
 public:
  FaultyFolder(os::Folder target, Faults& faults) : os::FolderWrapper(std::move(target)), faults_(faults) {}
  static os::Result<os::Folder> wrap(os::Result<os::Folder> folder, Faults& faults) {
    if (!folder.ok()) return folder;
    return os::Folder(std::make_unique<FaultyFolder>(std::move(folder.value()), faults));
  }
  os::Result<os::Folder> open_folder(const std::string& name) override {
    return wrap(target().open_folder(name), faults_);
  }
  os::Result<os::Folder> create_folder(const std::string& name) override {
    return wrap(target().create_folder(name), faults_);
  }
  os::Result<os::File> create_file(const std::string& name) override {
    if (!spend(faults_.files)) return os::Result<os::File>::failure(os::code::access_denied);
    auto file = target().create_file(name);
    if (!file.ok()) return file;
    return os::File(std::make_unique<FaultyFile>(std::move(file.value()), faults_));
  }
  os::WinCode rename_entry(const std::string& from, const std::string& to) override {
    if (!spend(faults_.renames)) return os::code::access_denied;
    return target().rename_entry(from, to);
  }

 private:
  Faults& faults_;
};

class FaultyPlatform final : public os::PlatformWrapper {
 public:
  FaultyPlatform(os::Platform& target, Faults faults) : os::PlatformWrapper(target), faults_(faults) {}
  os::Result<os::Folder> open_folder(const std::string& path) override {
    return FaultyFolder::wrap(target().open_folder(path), faults_);
  }
  std::uint64_t free_disk_bytes(const std::string& path) override {
    return std::min(faults_.free_bytes, target().free_disk_bytes(path));
  }

 private:
  Faults faults_;
};

struct Failing {
  const char* name;
  Faults faults;
  const char* why;  // UTF-8
};

void PrintTo(const Failing& failing, std::ostream* out) { *out << failing.name; }

class RestoreFailureTest : public RestoreTest, public ::testing::WithParamInterface<Failing> {};

TEST_P(RestoreFailureTest, LeavesWhatWasThere) {
  const auto before = data_state();
  const auto clients = read_client_table();
  {
    delvoka::ToolRun run;
    ASSERT_TRUE(delvoka::open_client_table(true));
    FaultyPlatform faulty(os::platform(), GetParam().faults);
    os::ScopedPlatform use(faulty);
    delvoka::ClientRestore restore(std::string(RESTORE_CASES) + "/good.zip");
    const std::vector<std::string> lines = restore.carry_out();
    EXPECT_FALSE(restore.restored());
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(rt::utf8_to_cp1250(GetParam().why)), std::string::npos)
        << rt::cp1250_to_utf8(lines.back());
    db::DBCLOSEALL();
  }
  EXPECT_EQ(data_state(), before);
  EXPECT_EQ(read_client_table(), clients);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RestoreFailureTest,
    ::testing::Values(
        // klijent.dbf is looked at through a file of its own first: a few hundred bytes.
        Failing{"DiskFullInTheFirstFolder",
                {.bytes = 5000},
                "ne mogu pisati FIZO\\KL_005.vracanje\\racun.dbf (112)"},
        Failing{
            "DiskFullInTheLastFolder", {.bytes = 22000}, "ne mogu pisati MORV\\KL_005.vracanje\\a.txt (112)"},
        Failing{"AFileRefused", {.files = 2}, "ne mogu pisati FIZO\\KL_005.vracanje\\SUB\\prazna.txt (5)"},
        Failing{"TheSecondRenameRefused", {.renames = 1}, "\\DATA\\MORV\\KL_005 (5)"},
        Failing{"TooLittleRoom", {.free_bytes = 100000}, "nema dovoljno mjesta na disku: treba "}),
    [](const ::testing::TestParamInfo<Failing>& info) { return std::string(info.param.name); });

// Another program gives the number to a new client while the operator is asked: the
// folders are written, found, and taken away again; no second client of the number.
TEST_F(RestoreTest, ANumberTakenWhileAskedLeavesWhatWasThere) {
  const auto before = data_state();
  delvoka::ToolRun run;
  ASSERT_TRUE(delvoka::open_client_table(true));
  delvoka::ClientRestore restore(std::string(RESTORE_CASES) + "/good.zip");
  ASSERT_TRUE(restore.ready());
  db::DBSELECTAREA(9);
  ASSERT_TRUE(db::DBUSEAREA(false, {}, tree / "DATA/klijenti.dbf", std::string("DRUGI"), true));
  ASSERT_TRUE(db::DBAPPEND());
  db::FIELDPUT(1, rt::Value(rt::Number::integer(5, 4)));
  db::DBUNLOCK();
  db::DBCLOSEAREA();
  db::DBSELECTAREA(1);
  const std::string table = tree.read("DATA/klijenti.dbf");
  const std::vector<std::string> lines = restore.carry_out();
  EXPECT_FALSE(restore.restored());
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(rt::utf8_to_cp1250("klijent s tim brojem postoji u bazi, zapis 4")),
            std::string::npos)
      << rt::cp1250_to_utf8(lines.back());
  db::DBCLOSEALL();
  auto after = data_state();
  after.erase("klijenti.dbf");
  auto wanted = before;
  wanted.erase("klijenti.dbf");
  EXPECT_EQ(after, wanted);
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), table);
}

}  // namespace
