// A pack that ends in the middle: killed, or stopped by a failing write. The records it
// moved are then in the file twice until the next exclusive open finishes the pass
// from the progress marker beside the table.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/db.h"
#include "runtime/values/settings.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/fault_platform.h"
#include "tests/support/child.h"

// Packs the table exclusively and ends the process at once when the pass has read the
// given number of records.
CHILD_ROUTINE(pack_and_die) {
  rt::ERRORSYS();
  db::DBSELECTAREA(1);
  if (!db::DBUSEAREA(false, "", args.at(0), std::nullopt, false)) return 3;
  const long long die_at = std::stoll(args.at(1));
  long long read = 0;
  db::DBPACK([&] {
    if (++read == die_at) testing_support::die_at_once();
  });
  return 0;
}

namespace engine_test {
namespace {

using namespace db;

constexpr std::size_t header = 322;
constexpr std::size_t record = 209;
class PackMarkerTest : public EngineTest {
 protected:
  std::string flags = " * ** *  *";  // one deleted flag per record: ten records, four deleted
  ReadableWhileExclusive readable;
  os::ScopedPlatform readable_opens{readable};
  std::string path;
  std::string marker() const { return tree / "klijenti.pak"; }

  void SetUp() override {
    DbfBytes table(client_fields());
    for (std::size_t i = 0; i < flags.size(); ++i)
      table.row(flags[i], client_texts(static_cast<int>(i + 1), "Klijent " + std::to_string(i + 1)));
    path = write_table("klijenti.dbf", table);
  }
  std::vector<long long> live_numbers() const {
    std::vector<long long> live;
    for (std::size_t i = 0; i < flags.size(); ++i)
      if (flags[i] != '*') live.push_back(static_cast<long long>(i + 1));
    return live;
  }
  std::vector<long long> numbers_in_file() {
    std::vector<long long> result;
    for (DBGOTOP(); !EOF_(); DBSKIP()) result.push_back(FIELDGET(1).number().as_int());
    return result;
  }
  std::vector<long long> numbers_read_shared() {
    use(path, true);
    std::vector<long long> result = numbers_in_file();
    DBCLOSEAREA();
    return result;
  }
  static bool no_twins(std::vector<long long> numbers) {
    std::sort(numbers.begin(), numbers.end());
    return std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end();
  }
  void expect_packed() {
    EXPECT_EQ(numbers_in_file(), live_numbers());
    EXPECT_EQ(testing_support::read_file(path).size(), header + live_numbers().size() * record + 1);
    EXPECT_EQ(u32_at(testing_support::read_file(path), 4), live_numbers().size());
    EXPECT_FALSE(pack_interrupted(path));
  }
};

TEST_F(PackMarkerTest, AKilledPackIsFinishedByTheNextExclusiveOpen) {
  int runs_with_twins = 0;
  for (long long die_at = 1; die_at <= 10; ++die_at) {
    SCOPED_TRACE("killed after reading " + std::to_string(die_at) + " records");
    SetUp();
    testing_support::ChildProcess packer(
        testing_support::child_command("pack_and_die", {path, std::to_string(die_at)}));
    ASSERT_EQ(packer.wait(), testing_support::died_at_once_status);
    // Until the first deleted record was through nothing moved and no marker was made.
    EXPECT_EQ(pack_interrupted(path), die_at >= 3);
    if (!no_twins(numbers_read_shared())) ++runs_with_twins;
    use(path, false);
    EXPECT_EQ(pack_finished_at_open(), die_at >= 3);
    const std::vector<long long> opened = numbers_in_file();
    EXPECT_TRUE(no_twins(opened));
    EXPECT_TRUE(opened == live_numbers() || opened.size() == 10) << opened.size();
    DBPACK();
    expect_packed();
    DBCLOSEAREA();
  }
  // Kills after records had moved left them in the file twice until the open.
  EXPECT_GE(runs_with_twins, 5);
}

TEST_F(PackMarkerTest, APackStoppedByAFailingWriteIsFinishedByTheNextPack) {
  // Writes of the pass: the progress marker's bytes (1), record 3 moves (2), record 6
  // (3), records 8 and 9 in one run (4), then the end-of-file marker (5) and the header (6).
  for (int failing : {2, 3, 4, 5, 6}) {
    SCOPED_TRACE("write " + std::to_string(failing) + " fails");
    SetUp();
    recorder.errors.clear();
    FaultPlatform platform(readable);
    os::ScopedPlatform installed(platform);
    use(path, false);
    platform.fail_nth_write(failing);
    EXPECT_THROW(DBPACK(), Abandoned);
    EXPECT_EQ(recorder.codes(), std::vector<std::string>{"24/1011 DBFNTX"});
    EXPECT_TRUE(pack_interrupted(path));
    DBPACK();
    expect_packed();
    DBCLOSEAREA();
  }
}

// Kept records move in runs, one write each. A write cut in the middle leaves half of
// its bytes; a run never reaches a record the finishing pass will read again, so
// whatever part of it landed, the next pack finishes with every live record once.
TEST_F(PackMarkerTest, AWriteCutInTheMiddleLosesNoRecord) {
  for (const char* table : {" * ** *  *", " *        ", "  **  ****   *  *    **"}) {
    for (int torn = 1;; ++torn) {
      SCOPED_TRACE(std::string(table) + ": write " + std::to_string(torn) + " cut in the middle");
      flags = table;
      SetUp();
      recorder.errors.clear();
      FaultPlatform platform(readable);
      os::ScopedPlatform installed(platform);
      use(path, false);
      platform.tear_nth_write(torn);
      bool cut = false;
      try {
        DBPACK();
      } catch (const Abandoned&) {
        cut = true;
      }
      if (cut) DBPACK();
      expect_packed();
      DBCLOSEAREA();
      if (!cut) break;  // every write of the pass has been cut once
    }
  }
}

// A disk without room for the marker: storing into a mapped page the file system cannot
// back would end the process with SIGBUS, so the marker's bytes are written first, and
// that write's failure is the pack's write error before any record moves.
TEST_F(PackMarkerTest, NoRoomForTheMarkerStopsThePackBeforeARecordMoves) {
  for (const bool torn : {false, true}) {
    SCOPED_TRACE(torn ? "the marker's write stores half" : "the marker's write fails");
    SetUp();
    recorder.errors.clear();
    const std::string before = testing_support::read_file(path);
    FaultPlatform platform(readable);
    os::ScopedPlatform installed(platform);
    use(path, false);
    if (torn) {
      platform.tear_nth_write(1);
    } else {
      platform.fail_nth_write(1, os::code::disk_full);
    }
    EXPECT_THROW(DBPACK(), Abandoned);
    ASSERT_EQ(recorder.codes(), std::vector<std::string>{"24/1011 DBFNTX"});
    EXPECT_EQ(recorder.errors[0].oscode, os::code::disk_full);
    EXPECT_EQ(testing_support::read_file(path), before);
    EXPECT_FALSE(tree.exists("klijenti.pak"));
    EXPECT_FALSE(pack_interrupted(path));
    EXPECT_EQ(numbers_in_file().size(), flags.size());
    DBPACK();
    expect_packed();
    DBCLOSEAREA();
  }
}

TEST_F(PackMarkerTest, AMarkerThatNoLongerFitsTheTableLeavesItUntouched) {
  testing_support::ChildProcess packer(testing_support::child_command("pack_and_die", {path, "7"}));
  ASSERT_EQ(packer.wait(), testing_support::died_at_once_status);
  // Another program appends a client before the tool starts again.
  use(path, true);
  ASSERT_TRUE(DBAPPEND());
  FIELDPUT(1, rt::Value(rt::Number::integer(11, 4)));
  DBCLOSEAREA();
  const std::string before = testing_support::read_file(path);
  DBSELECTAREA(1);
  EXPECT_THROW(DBUSEAREA(false, "", path, std::nullopt, false), Abandoned);
  ASSERT_EQ(recorder.codes(), std::vector<std::string>{"32/1012 DBFNTX"});
  EXPECT_EQ(recorder.errors[0].filename, marker());
  EXPECT_EQ(testing_support::read_file(path), before);
  EXPECT_TRUE(pack_interrupted(path));
}

TEST_F(PackMarkerTest, APackWithoutDeletedRecordsMakesNoMarker) {
  FaultPlatform platform(readable);
  os::ScopedPlatform installed(platform);
  DbfBytes table(client_fields());
  for (int n = 1; n <= 3; ++n) table.row(' ', client_texts(n, "K"));
  const std::string whole = write_table("whole.dbf", table);
  use(whole, false);
  platform.reset_counts();
  DBPACK();
  EXPECT_EQ(platform.calls().writes, 0);
  EXPECT_FALSE(tree.exists("whole.pak"));
}

}  // namespace
}  // namespace engine_test

namespace engine_test {
namespace {

TEST_F(PackMarkerTest, AMarkerCutShortWhileItWasMadeIsRemoved) {
  // The process ended after creating the file and before its signature: no record had
  // moved yet.
  tree.write("klijenti.pak", std::string(48, '\0'));
  const std::string before = testing_support::read_file(path);
  use(path, false);
  EXPECT_TRUE(recorder.errors.empty());
  EXPECT_FALSE(pack_finished_at_open()) << "nothing had moved: the deleted records are still there";
  EXPECT_FALSE(tree.exists("klijenti.pak"));
  DBCLOSEAREA();
  EXPECT_EQ(testing_support::read_file(path), before);
}

}  // namespace
}  // namespace engine_test
