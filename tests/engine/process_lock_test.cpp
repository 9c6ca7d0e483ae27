// The lock protocol between real processes: this test binary runs again as a second
// program that opens the same table through the engine, and a plain program probes the
// classic locks where the suite's other programs look for them.
#include <gtest/gtest.h>

#include <set>

#include "engine/db.h"
#include "engine/work_area_table.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/child.h"

namespace {

using namespace db;
using testing_support::child_command;
using testing_support::ChildProcess;

// Selects area 1 first, so the parent test and every child routine open the table in the same
// area; the true fifth argument asks for a shared open, which lets the other process open the same
// file at the same time.
bool open_shared(const std::string& path) {
  DBSELECTAREA(1);
  return DBUSEAREA(false, "", path, std::nullopt, true);
}

// Reaches past the database functions to the engine table of this thread's current area, which is
// the only way here to call append(true); it dereferences without a check, so a table must already
// be open in the current area.
dbf1::Table& current_table() { return *engine::WorkAreas::of_thread().current_area()->table; }

}  // namespace

// Locks one record (or the file, for record 0) and holds it until the parent speaks.
CHILD_ROUTINE(engine_lock_and_hold) {
  // Lives for the whole routine, so anything raised in the child lands here; engine_append_many
  // reports "errors" when it is not empty.
  engine_test::ErrorRecorder recorder;
  // Exit code 3 marks a failed open, apart from 0 for a normal end and 4 for a failed append or
  // write.
  if (!open_shared(args.at(0))) return 3;
  const long long record = std::stoll(args.at(1));
  bool locked = false;
  // A record number of 0 asks for the whole file; any other number is first made current and then
  // locked.
  if (record == 0) {
    locked = FLOCK();
  } else {
    DBGOTO(record);
    locked = RLOCK();
  }
  // The parent reads this line before it goes on; holder() insists on "locked".
  testing_support::tell_parent(locked ? "locked" : "refused");
  // Blocks until the parent sends any line, so the lock is held until then; the tests then check
  // that the lock is free again once the child has ended.
  testing_support::hear_parent();
  return 0;
}

// Appends `count` records numbered from `first` once the parent says go.
CHILD_ROUTINE(engine_append_many) {
  engine_test::ErrorRecorder recorder;
  if (!open_shared(args.at(0))) return 3;
  const int first = std::stoi(args.at(1));
  const int count = std::stoi(args.at(2));
  // Both children report ready and then wait for "go", so their appends start at about the same
  // moment and compete for the end of the file.
  testing_support::tell_parent("ready");
  testing_support::hear_parent();
  for (int i = 0; i < count; ++i) {
    // Each new record gets a number in field 1 counting up from `first`; a refused append or write
    // ends the child with code 4.
    if (!current_table().append(true) || !FIELDPUT(1, rt::Number::integer(first + i))) return 4;
  }
  // The area is closed before "done" is sent, so the parent reads a file both children have
  // finished with.
  DBCLOSEAREA();
  testing_support::tell_parent(recorder.errors.empty() ? "done" : "errors");
  return 0;
}

// Writes NAZIV of a record under its lock, then waits.
CHILD_ROUTINE(engine_write_name) {
  engine_test::ErrorRecorder recorder;
  if (!open_shared(args.at(0))) return 3;
  DBGOTO(std::stoll(args.at(1)));
  // The write needs the record lock in shared mode; unlocking before "written" lets the parent
  // lock the same record while the child stays alive.
  if (!RLOCK() || !FIELDPUT(3, args.at(2))) return 4;
  DBUNLOCK();
  testing_support::tell_parent("written");
  testing_support::hear_parent();
  return 0;
}

// Opens the table exclusively (false fifth argument) and tells the parent whether that worked,
// then keeps the open until the parent speaks.
CHILD_ROUTINE(engine_hold_exclusive) {
  engine_test::ErrorRecorder recorder;
  DBSELECTAREA(1);
  testing_support::tell_parent(DBUSEAREA(false, "", args.at(0), std::nullopt, false) ? "ready" : "refused");
  testing_support::hear_parent();
  return 0;
}

namespace engine_test {
namespace {

// The plain program finds record n's lock at byte lock_base + n, and the file lock spans lock_base
// + 1 through 2 * lock_base, as the probes in LocksLieWhereAPlainProgramLooksForThem show.
constexpr long long lock_base = 1000000000;

// Each test starts from a fresh ten-record table, klijenti.dbf, whose rows are numbered 1 to 10
// and named "Klijent 1" to "Klijent 10".
class ProcessLockTest : public EngineTest {
 protected:
  void SetUp() override {
    DbfBytes table(client_fields());
    for (int i = 1; i <= 10; ++i) table.row(' ', client_texts(i, "Klijent " + std::to_string(i)));
    path = write_table("klijenti.dbf", table);
  }
  // Starts a child that locks `record` (0 for the file) and checks that it said "locked"; the
  // child keeps the lock until the returned process is sent a line.
  std::unique_ptr<ChildProcess> holder(long long record) {
    auto child =
        std::make_unique<ChildProcess>(child_command("engine_lock_and_hold", {path, std::to_string(record)}));
    EXPECT_EQ(child->read_line(), "locked");
    return child;
  }
  // Runs the plain program on `length` bytes starting at `start`; it answers "held" or "free".
  std::string probe(long long start, long long length = 1) {
    ChildProcess plain({PLAIN_PROBE, "probe", path, std::to_string(start), std::to_string(length)});
    return plain.read_line();
  }
  std::string path;
};

TEST_F(ProcessLockTest, ARecordLockInOneProcessRefusesTheSameRecordOnly) {
  auto other = holder(7);
  ASSERT_TRUE(open_shared(path));
  DBGOTO(7);
  EXPECT_FALSE(RLOCK());
  DBGOTO(8);
  EXPECT_TRUE(RLOCK());
  // Another process's record lock on 7 also keeps our file lock out.
  EXPECT_FALSE(FLOCK());
  other->send_line("end");
  EXPECT_EQ(other->wait(), 0);
  DBGOTO(7);
  // The child has ended, so the lock on 7 that was refused before is now granted.
  EXPECT_TRUE(RLOCK());
}

TEST_F(ProcessLockTest, AFileLockRefusesRecordLocksAndAppendsOfOthers) {
  auto other = holder(0);
  ASSERT_TRUE(open_shared(path));
  DBGOTO(3);
  EXPECT_FALSE(RLOCK());
  EXPECT_FALSE(FLOCK());
  {
    SystemHandler system;
    // Under the system handler a refused append returns false and sets NETERR instead of raising.
    EXPECT_FALSE(current_table().append(true));
    EXPECT_TRUE(NETERR());
  }
  EXPECT_EQ(RECCOUNT(), 10);
  other->send_line("end");
  other->wait();
  // Our record lock in turn keeps a child's file lock out.
  ASSERT_TRUE(RLOCK());
  ChildProcess refused(child_command("engine_lock_and_hold", {path, "0"}));
  EXPECT_EQ(refused.read_line(), "refused");
  refused.send_line("end");
}

TEST_F(ProcessLockTest, LocksLieWhereAPlainProgramLooksForThem) {
  ASSERT_TRUE(open_shared(path));
  for (long long record : {7LL, 10LL}) {
    DBGOTO(record);
    ASSERT_TRUE(RLOCK());
    EXPECT_EQ(probe(lock_base + record), "held") << record;
    EXPECT_EQ(probe(lock_base + record + 1), "free") << record;
    EXPECT_EQ(probe(lock_base + record - 1), "free") << record;
  }
  DBUNLOCK();
  EXPECT_EQ(probe(lock_base + 10), "free");
  ASSERT_TRUE(FLOCK());
  EXPECT_EQ(probe(lock_base + 1), "held");
  // With the file locked, both ends of the span are held, while the bytes just outside it,
  // lock_base and 2 * lock_base + 1, stay free.
  EXPECT_EQ(probe(2 * lock_base), "held");
  EXPECT_EQ(probe(lock_base), "free");
  EXPECT_EQ(probe(2 * lock_base + 1), "free");
  // A plain program's classic lock on a record refuses ours.
  DBUNLOCK();
  // The plain program takes record 5's byte itself, and the engine must respect it.
  ChildProcess plain({PLAIN_PROBE, "lock", path, std::to_string(lock_base + 5), "1"});
  ASSERT_EQ(plain.read_line(), "locked");
  DBGOTO(5);
  EXPECT_FALSE(RLOCK());
  plain.send_line("end");
}

TEST_F(ProcessLockTest, TwoProcessesAppendingAtOnceLoseNoRecord) {
  ChildProcess first(child_command("engine_append_many", {path, "1001", "1000"}));
  ChildProcess second(child_command("engine_append_many", {path, "5001", "1000"}));
  ASSERT_EQ(first.read_line(), "ready");
  ASSERT_EQ(second.read_line(), "ready");
  first.send_line("go");
  second.send_line("go");
  EXPECT_EQ(first.read_line(60000), "done");
  EXPECT_EQ(second.read_line(60000), "done");
  EXPECT_EQ(first.wait(), 0);
  EXPECT_EQ(second.wait(), 0);
  const std::string bytes = testing_support::read_file(path);
  // Record count from the file size, with a 322-byte header and 209-byte records: 10 + 1000 + 1000
  // = 2010, and the count stored at header offset 4 must agree.
  const std::uint32_t from_size = static_cast<std::uint32_t>((bytes.size() - 322) / 209);
  EXPECT_EQ(from_size, 2010u);
  EXPECT_EQ(u32_at(bytes, 4), from_size);
  ASSERT_TRUE(open_shared(path));
  std::set<long long> numbers;
  // Starting at record 11 skips the original rows; the children wrote 1001..2000 and 5001..6000,
  // so 2000 distinct numbers from 1001 to 6000 mean no record was lost or overwritten.
  for (DBGOTO(11); !EOF_(); DBSKIP()) numbers.insert(FIELDGET(1).number().as_int());
  EXPECT_EQ(numbers.size(), 2000u);
  EXPECT_EQ(*numbers.begin(), 1001);
  EXPECT_EQ(*numbers.rbegin(), 6000);
}

TEST_F(ProcessLockTest, AFieldWrittenByAnotherProcessIsSeenAfterTheNextLock) {
  ASSERT_TRUE(open_shared(path));
  DBGOTO(4);
  EXPECT_EQ(FIELDGET(3).text().substr(0, 9), "Klijent 4");
  ChildProcess writer(child_command("engine_write_name", {path, "4", "Drugi program"}));
  ASSERT_EQ(writer.read_line(), "written");
  // Without a new lock the area still gives the value it read before; only the lock below brings
  // in the other process's write.
  EXPECT_EQ(FIELDGET(3).text().substr(0, 9), "Klijent 4");
  ASSERT_TRUE(RLOCK());
  EXPECT_EQ(FIELDGET(3).text().substr(0, 13), "Drugi program");
  writer.send_line("end");
}

TEST_F(ProcessLockTest, AWriteWithoutTheLockFailsAndTheFileStaysAsItWas) {
  auto other = holder(2);
  const std::string before = testing_support::read_file(path);
  ASSERT_TRUE(open_shared(path));
  DBGOTO(2);
  EXPECT_FALSE(RLOCK());
  // The record is locked elsewhere, so the write raises, and closing afterwards leaves the file
  // byte for byte unchanged.
  EXPECT_THROW(FIELDPUT(9, true), Abandoned);
  EXPECT_EQ(recorder.codes(), std::vector<std::string>{"38/1022 DBFNTX"});
  DBCLOSEAREA();
  EXPECT_EQ(testing_support::read_file(path), before);
  other->send_line("end");
}

TEST_F(ProcessLockTest, ATableHeldExclusivelyElsewhereSetsNetErr) {
  ChildProcess other(child_command("engine_hold_exclusive", {path}));
  ASSERT_EQ(other.read_line(), "ready");
  SystemHandler system;
  // The child's exclusive open refuses ours: with the system handler it sets NETERR and leaves the
  // area with no fields.
  EXPECT_FALSE(open_shared(path));
  EXPECT_TRUE(NETERR());
  EXPECT_EQ(FCOUNT(), 0);
  other.send_line("end");
  other.wait();
  EXPECT_TRUE(open_shared(path));
  EXPECT_FALSE(NETERR());
  // Our shared open now keeps the other program's exclusive open out.
  ChildProcess refused(child_command("engine_hold_exclusive", {path}));
  EXPECT_EQ(refused.read_line(), "refused");
  refused.send_line("end");
}

}  // namespace
}  // namespace engine_test
