// Record, file and header locks: the lock state of a work area, the range registry,
// and the places of the locks, within one process (two work areas on one file are two
// opens that exclude each other).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/db.h"
#include "engine/dbf1/lock_scheme.h"
#include "engine/dbf1/range_locks.h"
#include "engine/work_area_table.h"
#include "runtime/files/fileio.h"
#include "runtime/values/settings.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/fault_platform.h"
#include "tests/engine/table_probe.h"
#include "tests/support/child.h"

namespace engine_test {
namespace {

using namespace db;

// Scheme 1's lock base. Record n's byte is lock_base + n, and the file lock runs from lock_base +
// 1 for lock_base bytes (see the cases in EachSchemePlacesItsLocks).
constexpr std::uint64_t lock_base = 1000000000;

class LockTest : public EngineTest {
 protected:
  void SetUp() override {
    DbfBytes table(client_fields());
    for (int i = 1; i <= 6; ++i) table.row(' ', client_texts(i, "Klijent " + std::to_string(i)));
    path = write_table("klijenti.dbf", table);
  }
  // Opens the table a second time, shared, in area 2 under the alias OTHER.
  void open_other() {
    DBSELECTAREA(2);
    // A second shared open in the same process; its locks and area 1's exclude each other.
    ASSERT_TRUE(DBUSEAREA(false, "", path, std::string("OTHER"), true));
  }
  // Follows the selected area, so table() and ranges() change meaning after each DBSELECTAREA.
  dbf1::Table& table() { return *engine::WorkAreas::of_thread().current_area()->table; }
  std::vector<dbf1::RangeLocks::Range> ranges() { return dbf1::TableProbe::registered_ranges(table()); }

  std::string path;
};

// Installs ReadableWhileExclusive for the test, so the file can be read back while it is open
// exclusively.
TEST_F(LockTest, AnExclusiveTableLocksNothingAndWritesAtTheNextMove) {
  ReadableWhileExclusive readable;
  os::ScopedPlatform readable_opens(readable);
  const std::string before = testing_support::read_file(path);
  use(path, false);
  DBGOTO(2);
  EXPECT_TRUE(RLOCK());
  EXPECT_TRUE(FLOCK());
  // An exclusive open reports success for both locks but records no lock and registers no range.
  EXPECT_TRUE(DBRLOCKLIST().empty());
  EXPECT_TRUE(ranges().empty());
  ASSERT_TRUE(FIELDPUT(3, "Changed"));
  DBUNLOCK();
  // DBUNLOCK on an exclusive table does not write the changed buffer; the move below does.
  EXPECT_EQ(testing_support::read_file(path), before);
  DBSKIP(0);
  // 322 + 209 is the start of record 2, and 13 = 1 flag byte + 4 + 8 for fields 1 and 2, so field
  // 3 starts at byte 544.
  EXPECT_EQ(testing_support::read_file(path).substr(322 + 209 + 13, 7), "Changed");
}

TEST_F(LockTest, RlockReleasesTheAreasOtherRecordLocks) {
  use(path, true);
  DBGOTO(3);
  ASSERT_TRUE(RLOCK());
  DBGOTO(5);
  ASSERT_TRUE(RLOCK());
  EXPECT_EQ(DBRLOCKLIST(), std::vector<long long>{5});
  // Only record 5's byte is registered; the lock on record 3 was given back, not only dropped from
  // the list.
  EXPECT_EQ(ranges(), (std::vector<dbf1::RangeLocks::Range>{{lock_base + 5, 1}}));
  EXPECT_TRUE(RLOCK());
  EXPECT_EQ(DBRLOCKLIST(), std::vector<long long>{5});
  open_other();
  DBGOTO(3);
  // Record 3 can be locked from the second open because area 1 released it.
  EXPECT_TRUE(RLOCK());
  DBGOTO(5);
  EXPECT_FALSE(RLOCK());
  // 33 is the file error for a lock conflict; the refusal also dropped area 2's lock on record 3.
  EXPECT_EQ(rt::FERROR(), 33);
  // A refused lock leaves the area with no record locks at all.
  EXPECT_TRUE(DBRLOCKLIST().empty());
  EXPECT_TRUE(ranges().empty());
  EXPECT_TRUE(recorder.errors.empty());
}

TEST_F(LockTest, TheFileLockExcludesRecordLocksBothWays) {
  use(path, true);
  DBGOTO(4);
  ASSERT_TRUE(FLOCK());
  EXPECT_TRUE(RLOCK());
  EXPECT_TRUE(DBRLOCKLIST().empty());
  // The file lock is one range covering every record byte of scheme 1, so record locks from
  // another open collide with it. RLOCK under it succeeds without adding a record lock.
  EXPECT_EQ(ranges(), (std::vector<dbf1::RangeLocks::Range>{{lock_base + 1, lock_base}}));
  open_other();
  DBGOTO(6);
  EXPECT_FALSE(RLOCK());
  EXPECT_FALSE(FLOCK());
  EXPECT_FALSE(table().append(true));
  // The refused append raises 40/1024 and offers fall_back. RLOCK and FLOCK only return false.
  EXPECT_EQ(recorder.codes(), std::vector<std::string>{"40/1024 DBFNTX"});
  EXPECT_EQ(recorder.errors[0].flags, rt::can::fall_back);
  DBSELECTAREA(1);
  DBUNLOCK();
  EXPECT_TRUE(ranges().empty());
  DBSELECTAREA(2);
  // Once area 1 has unlocked, area 2 can take record 6; that record lock then refuses area 1's
  // FLOCK, the other way round.
  EXPECT_TRUE(RLOCK());
  DBSELECTAREA(1);
  EXPECT_FALSE(FLOCK());
}

TEST_F(LockTest, RlockAtEndOfFileLocksTheNextAppendsRecord) {
  use(path, true);
  // Six records, so record 7 is end of file. Its lock byte is the one the next appended record
  // will use.
  DBGOTO(7);
  ASSERT_TRUE(RLOCK());
  EXPECT_EQ(DBRLOCKLIST(), std::vector<long long>{7});
  EXPECT_TRUE(FIELDPUT(3, "ignored"));
  open_other();
  // Another open's append needs record 7's byte, which area 1 holds, so the append fails and
  // RECCOUNT stays 6.
  EXPECT_FALSE(table().append(true));
  EXPECT_EQ(recorder.codes(), std::vector<std::string>{"40/1024 DBFNTX"});
  EXPECT_EQ(RECCOUNT(), 6);
  DBSELECTAREA(1);
  DBUNLOCK();
  DBSELECTAREA(2);
  EXPECT_TRUE(table().append(true));
  // The successful append leaves the new record 7 locked by area 2.
  EXPECT_EQ(RECNO(), 7);
  EXPECT_EQ(DBRLOCKLIST(), std::vector<long long>{7});
}

TEST_F(LockTest, AnAppendKeepingOtherLocksAddsTheNewRecord) {
  use(path, true);
  DBGOTO(2);
  ASSERT_TRUE(RLOCK());
  // append(false) keeps record 2's lock and adds the new record 7; append(true) below releases
  // both and keeps only record 8.
  ASSERT_TRUE(table().append(false));
  EXPECT_EQ(DBRLOCKLIST(), (std::vector<long long>{2, 7}));
  ASSERT_TRUE(table().append(true));
  EXPECT_EQ(DBRLOCKLIST(), std::vector<long long>{8});
}

TEST_F(LockTest, AWriteAfterTheUnlockNeedsANewLock) {
  use(path, true);
  DBGOTO(2);
  ASSERT_TRUE(RLOCK());
  ASSERT_TRUE(FIELDPUT(9, true));
  DBUNLOCK();
  // The unlock ended the right to write, so this raises 38/1022 and the value written under the
  // lock stays.
  EXPECT_THROW(FIELDPUT(9, false), Abandoned);
  EXPECT_EQ(recorder.codes(), std::vector<std::string>{"38/1022 DBFNTX"});
  EXPECT_TRUE(FIELDGET(9).logical());
}

TEST_F(LockTest, ALockReadsTheRecordAgain) {
  use(path, true);
  DBGOTO(2);
  EXPECT_EQ(FIELDGET(3).text().substr(0, 9), "Klijent 2");
  open_other();
  DBGOTO(2);
  ASSERT_TRUE(RLOCK());
  ASSERT_TRUE(FIELDPUT(3, "Promijenjen"));
  DBUNLOCK();
  DBSELECTAREA(1);
  // Without a move or a lock the area keeps the bytes it read before area 2 wrote.
  EXPECT_EQ(FIELDGET(3).text().substr(0, 9), "Klijent 2");  // no move: the old bytes
  // Taking the lock re-reads the record, which is how the new name appears.
  ASSERT_TRUE(RLOCK());
  EXPECT_EQ(FIELDGET(3).text().substr(0, 11), "Promijenjen");
}

TEST_F(LockTest, ARefusedSystemLockIsAPlainFalse) {
  FaultPlatform platform;
  os::ScopedPlatform installed(platform);
  use(path, true);
  DBGOTO(3);
  // Only the first system lock call is refused. RLOCK returns false without raising an error or
  // leaving a registered range, and the retry below succeeds.
  platform.fail_nth_lock(1);
  EXPECT_FALSE(RLOCK());
  EXPECT_TRUE(DBRLOCKLIST().empty());
  EXPECT_TRUE(ranges().empty());
  EXPECT_TRUE(recorder.errors.empty());
  EXPECT_TRUE(RLOCK());
}

TEST_F(LockTest, ASchemeOutsideOneToSixLocksNothing) {
  rt::SET(rt::set_id::dbflockscheme, 9);
  use(path, true);
  // The table keeps the out-of-range scheme 9 as set, and every lock then fails.
  EXPECT_EQ(table().lock_scheme(), 9);
  EXPECT_FALSE(RLOCK());
  EXPECT_FALSE(FLOCK());
  // Setting 0 makes the next open use scheme 1.
  rt::SET(rt::set_id::dbflockscheme, 0);
  DBCLOSEAREA();
  use(path, true);
  EXPECT_EQ(table().lock_scheme(), 1);
}

TEST_F(LockTest, TheHeaderLockWaitsForItsRelease) {
  use(path, true);
  // The child locks one byte at lock_base, the header lock's place in scheme 1, prints "locked"
  // and holds the lock until it reads "go".
  testing_support::ChildProcess holder({PLAIN_PROBE, "lock", path, std::to_string(lock_base), "1"});
  ASSERT_EQ(holder.read_line(), "locked");
  std::atomic<bool> released{false};
  // released is set before "go" is sent, so if the append got through before the child let go, it
  // would still read false.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    released = true;
    holder.send_line("go");
  });
  EXPECT_TRUE(table().append(true));
  EXPECT_TRUE(released);
  releaser.join();
  holder.wait();
  EXPECT_EQ(RECCOUNT(), 7);
}

// The header lock waits out another program's append or header rewrite: a conflict is
// tried again after a pause, as long as it lasts.
TEST_F(LockTest, TheHeaderLockTriesAConflictAgain) {
  FaultPlatform platform;
  os::ScopedPlatform installed(platform);
  use(path, true);
  // The first three lock calls fail with a conflict; the three pauses counted below show each was
  // retried after a sleep.
  platform.fail_locks(1, 3, os::code::lock_violation);
  EXPECT_TRUE(table().append(true));
  EXPECT_EQ(platform.calls().sleeps, 3);
  EXPECT_EQ(RECCOUNT(), 7);
  // The retried append still leaves the new record 7 as the only record lock.
  EXPECT_EQ(DBRLOCKLIST(), std::vector<long long>{7});
  EXPECT_TRUE(recorder.errors.empty());
}

// Any other failure of the lock call would come back at every attempt (a file system
// without locks, a handle that no longer works): the append fails at once with the
// engine's lock error, which the system's handler reports instead of waiting for ever.
TEST_F(LockTest, AHeaderLockThatCannotBeHadIsTheEnginesLockFailure) {
  FaultPlatform platform;
  os::ScopedPlatform installed(platform);
  use(path, true);
  // 31 is the layer's code for a file system without locks (Linux: ENOLCK), 1 Windows'.
  for (const os::WinCode code :
       {os::code::gen_failure, os::code::invalid_function, os::code::invalid_handle}) {
    recorder.errors.clear();
    // Bounded only so that a lock tried for ever shows as failed expectations here
    // instead of a test that never ends.
    platform.fail_locks(1, 100, code);
    EXPECT_THROW(table().append(true), Abandoned) << code;
    ASSERT_EQ(recorder.codes(), std::vector<std::string>{"41/1038 DBFNTX"}) << code;
    EXPECT_EQ(recorder.errors[0].oscode, static_cast<long long>(code));
    EXPECT_EQ(recorder.errors[0].filename, path);
    EXPECT_EQ(recorder.errors[0].flags, 0u);
    EXPECT_EQ(platform.calls().sleeps, 0) << code;
    EXPECT_EQ(RECCOUNT(), 6);
    EXPECT_TRUE(ranges().empty());
    // Clears the call counts so the next code starts from lock call 1 again.
    platform.reset_counts();
  }
  {
    // With the system handler in place the same failure reaches the program as a FatalReported
    // carrying 41/1038.
    SystemHandler system;
    platform.fail_locks(1, 100, os::code::gen_failure);
    try {
      table().append(true);
      ADD_FAILURE() << "the append went ahead";
    } catch (const FatalReported& report) {
      EXPECT_EQ(code_of(report.error), "41/1038 DBFNTX");
    }
  }
  platform.reset_counts();
  // After the counts are cleared the append succeeds, so the failures left the area usable.
  EXPECT_TRUE(table().append(true));
  EXPECT_EQ(RECCOUNT(), 7);
}

TEST(LockPlacesTest, EachSchemePlacesItsLocks) {
  // Each case gives a scheme, whether the table is structural, and the expected base, file lock
  // range and record 5's byte.
  struct Case {
    int scheme;
    bool structural;
    std::uint64_t base, file_start, file_length, record_5;
  } const cases[] = {
      {1, false, 1000000000, 1000000001, 1000000000, 1000000005},
      {2, false, 1000000000, 1000000001, 1000000000, 1000000005},
      {3, true, 0x7FFFFFFE, 0x7FFFFFFE - 134217727, 134217727, 0x7FFFFFFE - 5},
      {3, false, 0x40000000, 0x40000001, 0x3FFFFFFD, 0x40000000ull + 4 * 209 + 322},
      {4, false, 4000000000, 4000000001, 294967295, 4000000005},
      {5, false, 0x7F00000000000000, 0x7F00000000000001, 0xFFFFFFFE, 0x7F00000000000005},
      {6, false, 4000000000, 4000000001, 294967295, 4000000005},
  };
  for (const Case& c : cases) {
    // Header 322 and record 209 match the client table used in the other tests.
    const dbf1::LockGeometry geometry{322, 209, c.structural};
    const auto places = dbf1::lock_places(c.scheme, geometry);
    ASSERT_TRUE(places) << c.scheme;
    EXPECT_EQ(places->base, c.base) << c.scheme;
    EXPECT_EQ(places->file_start, c.file_start) << c.scheme;
    EXPECT_EQ(places->file_length, c.file_length) << c.scheme;
    EXPECT_EQ(dbf1::record_lock_byte(c.scheme, *places, geometry, 5), c.record_5) << c.scheme;
    EXPECT_GE(c.record_5, places->file_start) << "a record lock lies inside the file lock";
    EXPECT_LT(c.record_5, places->file_start + places->file_length);
  }
  // Schemes 0 and 7 have no places, the two edges around the valid range 1 to 6.
  EXPECT_FALSE(dbf1::lock_places(0, {}));
  EXPECT_FALSE(dbf1::lock_places(7, {}));
}

class RangeLocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.write("t.dbf", "tiny");
    // The platform is installed only for this SetUp, while the file is opened; the tests' call
    // counts show that the file's later lock calls still reach it.
    os::ScopedPlatform installed(platform);
    auto opened = os::platform().open_file(tree / "t.dbf", os::Access::read_write, os::Share::shared,
                                           os::Disposition::open_existing);
    ASSERT_TRUE(opened.ok());
    file = std::move(opened.value());
    // The second argument is true here and false in AFileOpenedWithoutSharingOnlyUsesTheRegistry,
    // which makes no system calls.
    locks = std::make_unique<dbf1::RangeLocks>(*file, true);
  }
  using Ranges = std::vector<dbf1::RangeLocks::Range>;

  testing_support::TempDir tree;
  FaultPlatform platform;
  os::File file;
  std::unique_ptr<dbf1::RangeLocks> locks;
};

TEST_F(RangeLocksTest, TouchingRangesMergeAndOverlapsAreRefusedWithoutASystemCall) {
  ASSERT_EQ(locks->lock_range(100, 10, os::LockWait::no), 0u);
  ASSERT_EQ(locks->lock_range(110, 5, os::LockWait::no), 0u);
  // 100+10 then 110+5 touch, then 90+10 touches from below: all three merge into 90..114, one
  // system call each.
  ASSERT_EQ(locks->lock_range(90, 10, os::LockWait::no), 0u);
  EXPECT_EQ(locks->registered(), (Ranges{{90, 25}}));
  EXPECT_EQ(platform.calls().locks, 3);
  // 114 is the last byte of the merged range and 80+11 reaches byte 90, so both overlap and are
  // refused from the registry alone. The system lock count stays at 3.
  EXPECT_EQ(locks->lock_range(114, 1, os::LockWait::no), os::code::lock_violation);
  EXPECT_EQ(locks->lock_range(80, 11, os::LockWait::no), os::code::lock_violation);
  EXPECT_EQ(rt::FERROR(), 33);
  EXPECT_EQ(platform.calls().locks, 3);
  ASSERT_EQ(locks->lock_range(200, 1, os::LockWait::no), 0u);
  // A successful lock sets the file error back to 0.
  EXPECT_EQ(rt::FERROR(), 0);
  EXPECT_EQ(locks->registered(), (Ranges{{90, 25}, {200, 1}}));
}

TEST_F(RangeLocksTest, UnlockingPartOfARangeKeepsTheRest) {
  ASSERT_EQ(locks->lock_range(100, 20, os::LockWait::no), 0u);
  // Unlocking bytes 105..109 splits the range in two.
  EXPECT_EQ(locks->unlock_range(105, 5), 0u);
  EXPECT_EQ(locks->registered(), (Ranges{{100, 5}, {110, 10}}));
  // 104+2 reaches byte 105, which is no longer locked, and 300 was never locked; both are refused
  // without a system call, so the unlock count stays 1.
  EXPECT_EQ(locks->unlock_range(104, 2), os::code::lock_violation);
  EXPECT_EQ(locks->unlock_range(300, 1), os::code::lock_violation);
  EXPECT_EQ(platform.calls().unlocks, 1);
  EXPECT_EQ(locks->unlock_range(100, 5), 0u);
  EXPECT_EQ(locks->unlock_range(110, 10), 0u);
  EXPECT_TRUE(locks->registered().empty());
}

TEST_F(RangeLocksTest, ASystemRefusalTakesTheRangeOutAgain) {
  platform.fail_nth_lock(1);
  EXPECT_EQ(locks->lock_range(100, 1, os::LockWait::no), os::code::lock_violation);
  // A range the system refused is removed from the registry again, so the retry is not blocked by
  // its own registration.
  EXPECT_TRUE(locks->registered().empty());
  EXPECT_EQ(locks->lock_range(100, 1, os::LockWait::no), 0u);
}

TEST_F(RangeLocksTest, AFileOpenedWithoutSharingOnlyUsesTheRegistry) {
  dbf1::RangeLocks exclusive(*file, false);
  ASSERT_EQ(exclusive.lock_range(100, 1, os::LockWait::no), 0u);
  // Without sharing, an overlap is still refused by the registry, though no system lock is ever
  // taken.
  EXPECT_EQ(exclusive.lock_range(100, 1, os::LockWait::no), os::code::lock_violation);
  EXPECT_EQ(exclusive.unlock_range(100, 1), 0u);
  EXPECT_EQ(platform.calls().locks + platform.calls().unlocks, 0);
}

}  // namespace
}  // namespace engine_test
