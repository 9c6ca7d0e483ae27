// Several programs on one shared client table at once: four toggle delete marks of
// random records under record locks while two append records. Nothing may be lost or
// torn, and the header must agree with the file.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

#include "app/client_table.h"
#include "engine/db.h"
#include "runtime/error/errorsys.h"
#include "runtime/values/routines.h"
#include "tests/support/child.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ChildProcess;

// The seeded records 1 to 200 are the only ones the togglers pick from, so appended records are
// never toggled and must keep their false mark.
constexpr long long initial_records = 200;
constexpr int toggles_per_process = 2000;
constexpr int appends_per_process = 300;
// Record and header lengths must match the layout DBCREATE writes, since the parent slices the raw
// file with them instead of reading it through the engine.
constexpr int record_length = 209;
constexpr int header_length = 322;

// Opens the table shared, then waits for the parent's word, so that all six programs
// work at the same time.
bool open_shared(const std::string& table) {
  rt::ERRORSYS();
  db::DBSELECTAREA(1);
  // The final true opens the table shared; if the open fails, the child exits with status 3.
  if (!db::DBUSEAREA(false, {}, table, std::nullopt, true)) return false;
  testing_support::tell_parent("ready");
  // Only the exact word "go" starts the work; anything else makes the child exit with status 3.
  return testing_support::hear_parent() == "go";
}

}  // namespace

// Toggles the marks of random records; prints how often it toggled each record.
CHILD_ROUTINE(toggler) {
  if (!open_shared(args.at(0))) return 3;
  // Each toggler is seeded from its argument (1000 to 1003), so the four pick different but
  // repeatable record sequences.
  std::mt19937 random(static_cast<unsigned>(std::stoul(args.at(1))));
  std::uniform_int_distribution<long long> pick(1, initial_records);
  std::map<long long, int> toggled;
  for (int i = 0; i < toggles_per_process; ++i) {
    const long long record = pick(random);
    db::DBGOTO(record);
    while (!db::RLOCK()) db::DBGOTO(record);
    // Reading and flipping the mark happen under the record lock; without it two togglers could
    // read the same mark and one flip would be lost, breaking the parity check at the end.
    const bool mark = db::alias_field("KLIJENTI", "BRISATI").logical();
    db::assign_alias_field("KLIJENTI", "BRISATI", rt::Value(!mark));
    db::DBUNLOCK();
    ++toggled[record];
  }
  std::ostringstream report;
  // Each entry is written as "record:count " (for example "17:12 42:9 "), which the parent splits
  // at the colon.
  for (const auto& [record, count] : toggled) report << record << ":" << count << " ";
  testing_support::tell_parent(report.str());
  return 0;
}

// Appends records numbered from a base; prints how many it appended.
CHILD_ROUTINE(appender) {
  if (!open_shared(args.at(0))) return 3;
  // Bases 5000 and 6000 give the numbers 5000 to 5299 and 6000 to 6299, so the two appenders never
  // overlap and each number fits the four-digit field.
  const long long base = std::stoll(args.at(1));
  int appended = 0;
  for (int i = 0; i < appends_per_process; ++i) {
    // A failed append is skipped and not counted, so the parent's total of 600 shows whether any
    // failed.
    if (!db::DBAPPEND()) continue;
    db::FIELDPUT(1, rt::Value(rt::Number::integer(base + i, 4)));
    db::FIELDPUT(3, rt::Value("appended " + std::to_string(base + i)));
    db::FIELDPUT(9, rt::Value(false));
    db::DBUNLOCK();
    ++appended;
  }
  testing_support::tell_parent(std::to_string(appended));
  return 0;
}

namespace {

TEST(ConcurrentTableTest, TogglesAndAppendsFromSixProcessesLoseNothing) {
  testing_support::TempDir tree;
  const std::string table = tree / "klijenti.dbf";
  ASSERT_TRUE(db::DBCREATE(table, delvoka::current_layout()));
  db::DBSELECTAREA(1);
  ASSERT_TRUE(db::DBUSEAREA(false, {}, table, std::nullopt, false));
  for (long long n = 1; n <= initial_records; ++n) {
    db::DBAPPEND();
    db::FIELDPUT(1, rt::Value(rt::Number::integer(n, 4)));
    db::FIELDPUT(3, rt::Value("Client " + std::to_string(n)));
    // Every third record starts marked (3, 6, 9 and so on), giving the parity check a mix of
    // starting values.
    db::FIELDPUT(9, rt::Value(n % 3 == 0));
  }
  // The parent closes its exclusive open before the children try to open the table shared.
  db::DBCLOSEALL();

  std::vector<std::unique_ptr<ChildProcess>> togglers, appenders;
  for (int k = 0; k < 4; ++k)
    togglers.push_back(std::make_unique<ChildProcess>(
        testing_support::child_command("toggler", {table, std::to_string(1000 + k)})));
  for (int k = 0; k < 2; ++k)
    appenders.push_back(std::make_unique<ChildProcess>(
        testing_support::child_command("appender", {table, std::to_string(5000 + 1000 * k)})));

  // Every child must report ready before any of them gets "go", so all six work on the table at
  // the same time.
  for (auto* programs : {&togglers, &appenders})
    for (auto& program : *programs) ASSERT_EQ(program->read_line(), "ready");
  for (auto* programs : {&togglers, &appenders})
    for (auto& program : *programs) program->send_line("go");

  std::map<long long, int> toggles;
  for (auto& toggler : togglers) {
    std::istringstream report(toggler->read_line(300000));
    std::string entry;
    int total = 0;
    while (report >> entry) {
      const auto colon = entry.find(':');
      const int count = std::stoi(entry.substr(colon + 1));
      toggles[std::stoll(entry.substr(0, colon))] += count;
      total += count;
    }
    EXPECT_EQ(total, toggles_per_process);
    EXPECT_EQ(toggler->wait(), 0);
  }
  long long appended = 0;
  for (auto& appender : appenders) {
    appended += std::stoll(appender->read_line(300000));
    EXPECT_EQ(appender->wait(), 0);
  }
  EXPECT_EQ(appended, 2 * appends_per_process);

  const std::string bytes = tree.read("klijenti.dbf");
  // With 200 + 600 records, the file holds 322 + 800 × 209 = 167,522 bytes before any trailing
  // byte, which the integer division drops.
  const long long records = (static_cast<long long>(bytes.size()) - header_length) / record_length;
  EXPECT_EQ(records, initial_records + appended);
  // Header bytes 4 to 6 hold the record count, least significant byte first; the fourth byte is
  // not read.
  const auto header_count = static_cast<long long>(static_cast<unsigned char>(bytes[4]) |
                                                   static_cast<unsigned char>(bytes[5]) << 8 |
                                                   static_cast<unsigned char>(bytes[6]) << 16);
  EXPECT_EQ(header_count, records);

  std::map<long long, int> appended_numbers;
  for (long long r = 1; r <= records; ++r) {
    const std::string record = bytes.substr(header_length + (r - 1) * record_length, record_length);
    // A blank first byte means the record carries no deletion flag.
    ASSERT_EQ(record[0], ' ') << "record " << r;
    const long long number = rt::VAL(record.substr(1, 4)).as_int();
    const std::string name = rt::ALLTRIM(record.substr(13, 35));
    const char mark = record[208];
    if (r <= initial_records) {
      EXPECT_EQ(number, r);
      EXPECT_EQ(name, "Client " + std::to_string(r));
      const bool start = r % 3 == 0;
      // An odd number of toggles flips the starting mark: record 6 starts 'T', and after 5 toggles
      // it must read 'F'.
      const bool expected = (toggles[r] % 2 == 1) ? !start : start;
      EXPECT_EQ(mark, expected ? 'T' : 'F') << "record " << r << " toggled " << toggles[r] << " times";
    } else {
      EXPECT_EQ(name, "appended " + std::to_string(number)) << "record " << r;
      EXPECT_EQ(mark, 'F') << "record " << r;
      ++appended_numbers[number];
    }
  }
  // Each appended number appearing once shows that no append was lost or written twice.
  EXPECT_EQ(appended_numbers.size(), static_cast<std::size_t>(appended));
}

}  // namespace
