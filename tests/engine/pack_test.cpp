// Deleting, recalling and packing: the deleted flag in the buffer and the file, and
// the in-place compaction that keeps every live record in order, byte for byte.
#include <gtest/gtest.h>

#include "engine/db.h"
#include "runtime/values/settings.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/fault_platform.h"

namespace engine_test {
namespace {

using namespace db;

// Header and record lengths of the client table the fixture writes.
constexpr std::size_t header = 322;
constexpr std::size_t record = 209;

class PackTest : public EngineTest {
 protected:
  // Records numbered 1..flags.size(), each with the deleted byte given.
  std::string clients(const std::string& flags) {
    DbfBytes table(client_fields());
    for (std::size_t i = 0; i < flags.size(); ++i)
      table.row(flags[i], client_texts(static_cast<int>(i + 1), "Klijent " + std::to_string(i + 1)));
    return write_table("klijenti.dbf", table);
  }
  static std::string record_bytes(const std::string& file, std::size_t n) {
    // Record n (counted from 1) starts at header + (n − 1) × record.
    return file.substr(header + (n - 1) * record, record);
  }
  std::vector<long long> numbers() {
    std::vector<long long> result;
    for (DBGOTOP(); !EOF_(); DBSKIP()) result.push_back(FIELDGET(1).number().as_int());
    return result;
  }
};

TEST_F(PackTest, DeleteSetsTheFlagAtOnceAndWritesItAtTheWriteBack) {
  const std::string path = clients("   ");
  use(path, true);
  DBGOTO(2);
  ASSERT_TRUE(RLOCK());
  DBDELETE();
  EXPECT_TRUE(DELETED());
  // Record 2's deleted byte in the file is still blank: DBDELETE has changed only the buffer.
  EXPECT_EQ(testing_support::read_file(path)[header + record], ' ');
  DBUNLOCK();
  // DBUNLOCK wrote the buffer back, flag included.
  EXPECT_EQ(testing_support::read_file(path)[header + record], '*');
  // Deleting a deleted record stores the flag again and still needs the lock.
  EXPECT_THROW(DBDELETE(), Abandoned);
  EXPECT_EQ(recorder.codes(), std::vector<std::string>{"38/1022 DBFNTX"});
  ASSERT_TRUE(RLOCK());
  DBRECALL();
  EXPECT_FALSE(DELETED());
  DBCOMMIT();
  // DBCOMMIT writes the recalled blank flag back while the record is still locked.
  EXPECT_EQ(testing_support::read_file(path)[header + record], ' ');
}

TEST_F(PackTest, DeletingAtEndOfFileDoesNothing) {
  const std::string path = clients("  ");
  const std::string before = testing_support::read_file(path);
  use(path, true);
  // Two records, so 3 is end of file.
  DBGOTO(3);
  DBDELETE();
  EXPECT_FALSE(DELETED());
  DBCLOSEAREA();
  EXPECT_EQ(testing_support::read_file(path), before);
  EXPECT_TRUE(recorder.errors.empty());
}

TEST_F(PackTest, DeletingOnAReadOnlyTableIsRefused) {
  // The last argument opens the table read-only; both DBDELETE and DBPACK then raise 39/1025.
  ASSERT_TRUE(DBUSEAREA(false, "", clients(" "), std::nullopt, false, true));
  EXPECT_THROW(DBDELETE(), Abandoned);
  EXPECT_THROW(DBPACK(), Abandoned);
  EXPECT_EQ(recorder.codes(), (std::vector<std::string>{"39/1025 DBFNTX", "39/1025 DBFNTX"}));
  EXPECT_FALSE(DELETED());
}

TEST_F(PackTest, PackingASharedTableNeedsAnExclusiveOpen) {
  const std::string path = clients(" * ");
  const std::string before = testing_support::read_file(path);
  use(path, true);
  EXPECT_THROW(DBPACK(), Abandoned);
  // A shared open refuses the pack with 37/1023 and leaves the file byte for byte.
  EXPECT_EQ(recorder.codes(), std::vector<std::string>{"37/1023 DBFNTX"});
  DBCLOSEAREA();
  EXPECT_EQ(testing_support::read_file(path), before);
}

TEST_F(PackTest, KeptRecordsMoveDownInOrderAndTheFileIsCut) {
  const std::string path = clients(" * * ");
  const std::string before = testing_support::read_file(path);
  use(path, false);
  DBGOTO(4);
  DBPACK();
  // After the pack the area stands at record 1, though it stood at record 4 before.
  EXPECT_EQ(RECNO(), 1);
  EXPECT_EQ(RECCOUNT(), 3);
  EXPECT_EQ(numbers(), (std::vector<long long>{1, 3, 5}));
  DBCLOSEAREA();
  const std::string after = testing_support::read_file(path);
  // 322 + 3 × 209 + 1: three records and the 0x1A end-of-file byte; the count at offset 4 is
  // rewritten to 3.
  ASSERT_EQ(after.size(), header + 3 * record + 1);
  EXPECT_EQ(after.back(), '\x1A');
  EXPECT_EQ(u32_at(after, 4), 3u);
  EXPECT_EQ(record_bytes(after, 1), record_bytes(before, 1));
  EXPECT_EQ(record_bytes(after, 2), record_bytes(before, 3));
  EXPECT_EQ(record_bytes(after, 3), record_bytes(before, 5));
  // The field descriptors from byte 32 on stay as they were; only the first 32 bytes may change.
  EXPECT_EQ(after.substr(32, header - 32), before.substr(32, header - 32));
}

TEST_F(PackTest, PackingEveryRecordAwayLeavesTheHeaderAndTheMarker) {
  const std::string path = clients("***");
  use(path, false);
  DBPACK();
  EXPECT_TRUE(EOF_());
  EXPECT_EQ(RECCOUNT(), 0);
  DBCLOSEAREA();
  const std::string after = testing_support::read_file(path);
  // 322 + 1: the header and the end-of-file byte only.
  ASSERT_EQ(after.size(), header + 1);
  EXPECT_EQ(after.back(), '\x1A');
  EXPECT_EQ(u32_at(after, 4), 0u);
}

TEST_F(PackTest, APackWithNothingDeletedChangesNothing) {
  FaultPlatform platform;
  os::ScopedPlatform installed(platform);
  const std::string path = clients("    ");
  const std::string before = testing_support::read_file(path);
  use(path, false);
  platform.reset_counts();
  DBPACK();
  EXPECT_EQ(platform.calls().writes, 0);
  // With nothing deleted the pass reads each of the four records once and writes nothing.
  EXPECT_EQ(platform.calls().reads, 4);
  DBCLOSEAREA();
  EXPECT_EQ(testing_support::read_file(path), before);
}

TEST_F(PackTest, OneReadPerRecordAndOneWritePerMovedRecord) {
  FaultPlatform platform;
  os::ScopedPlatform installed(platform);
  // Records 3 and 6 are deleted; records 1 and 2 already stand in place and are not written.
  use(clients("  *  * "), false);
  platform.reset_counts();
  DBPACK();
  EXPECT_EQ(platform.calls().reads, 7);
  // The progress marker's bytes; records 4, 5 and 7 move; then the end-of-file marker
  // and the header.
  EXPECT_EQ(platform.calls().writes, 1 + 3 + 2);
  EXPECT_EQ(platform.calls().truncates, 1);
}

TEST_F(PackTest, UnusualDeletedBytesSurviveAndEncipheredOnesCount) {
  // Record 1 is '*', 2 'X', 4 'D', 6 'E', and 3 and 5 blank; records 1 and 4 go, while 'X' is kept
  // with its own byte.
  const std::string path = clients("*X D E");
  const std::string before = testing_support::read_file(path);
  use(path, false);
  rt::SET(rt::set_id::deleted, true);  // a pack visits every record whatever the setting
  DBPACK();
  DBCLOSEAREA();
  const std::string after = testing_support::read_file(path);
  ASSERT_EQ(after.size(), header + 4 * record + 1);
  EXPECT_EQ(record_bytes(after, 1), record_bytes(before, 2));
  EXPECT_EQ(record_bytes(after, 2), record_bytes(before, 3));
  // An "E" record moves as the buffer holds it: live, with a blank flag.
  EXPECT_EQ(record_bytes(after, 3), record_bytes(before, 5));
  std::string live = record_bytes(before, 6);
  live[0] = ' ';
  EXPECT_EQ(record_bytes(after, 4), live);
}

TEST_F(PackTest, TheProgressBlockIsCalledEveryCountRecordsAndAtTheEnd) {
  use(clients("  *  *  "), false);
  std::vector<long long> seen;
  // Eight records and a count of 3: calls after records 3 and 6 and at the end.
  DBPACK([&] { seen.push_back(RECNO()); }, 3);
  // After records 3 and 6, and once more for the two read after the last call.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], 3);
  EXPECT_EQ(seen[1], 6);
  DBCLOSEAREA();
  use(clients("   "), false);
  int calls = 0;
  // With a count of 0 and three records the block still runs three times.
  DBPACK([&] { ++calls; }, 0);
  EXPECT_EQ(calls, 3);
}

TEST_F(PackTest, AFailingWriteStopsThePackWithoutLosingALiveRecord) {
  FaultPlatform platform;
  os::ScopedPlatform installed(platform);
  const std::string path = clients(" ** * ");
  const std::string before = testing_support::read_file(path);
  use(path, false);
  // The second write moved record 4 into place 2, and the third, record 6's move, fails with
  // 24/1011 naming the table.
  platform.fail_nth_write(3);  // after the progress marker's bytes and record 4's move
  EXPECT_THROW(DBPACK(), Abandoned);
  ASSERT_EQ(recorder.codes(), std::vector<std::string>{"24/1011 DBFNTX"});
  EXPECT_EQ(recorder.errors[0].filename, path);
  DBCLOSEAREA();
  const std::string after = testing_support::read_file(path);
  // Record 4 moved to place 2; record 6 did not move; the header and the length stay.
  EXPECT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(0, 32), before.substr(0, 32));
  EXPECT_EQ(record_bytes(after, 2), record_bytes(before, 4));
  // Records 1, 4 and 6 are each still somewhere in the file, so no live record was lost.
  for (std::size_t n : {1u, 4u, 6u}) EXPECT_NE(after.find(record_bytes(before, n)), std::string::npos) << n;
}

TEST_F(PackTest, AFailingProgressBlockStopsThePack) {
  const std::string path = clients(" * * ");
  const std::string before = testing_support::read_file(path);
  use(path, false);
  // The block's own exception comes out unchanged, not as Abandoned, and the table keeps five
  // records and all its bytes.
  EXPECT_THROW(DBPACK([] { throw std::runtime_error("stop"); }), std::runtime_error);
  EXPECT_EQ(RECCOUNT(), 5);
  DBCLOSEAREA();
  EXPECT_EQ(testing_support::read_file(path), before);
}

}  // namespace
}  // namespace engine_test
