// Reading every field of every record of a client table through the database
// functions, against a loop of one positioned read per record that decodes nothing;
// and an RLOCK + DBUNLOCK cycle against two raw lock calls of the operating-system
// layer. Usage: scan_and_lock_bench [records] [lock cycles]
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_support.h"
#include "engine/db.h"
#include "runtime/os/os.h"

namespace {

os::File open_shared(const std::string& path) {
  auto opened = os::platform().open_file(path, os::Access::read_write, os::Share::shared,
                                         os::Disposition::open_existing);
  if (!opened.ok()) {
    std::fprintf(stderr, "cannot open %s: %u\n", path.c_str(), opened.code());
    std::exit(2);
  }
  return std::move(opened.value());
}

volatile std::uint64_t sink;

void raw_scan(const std::string& path, std::uint32_t records) {
  os::File file = open_shared(path);
  std::vector<char> buffer(bench::client_record_length);
  std::uint64_t sum = 0;
  for (std::uint64_t n = 0; n < records; ++n) {
    auto got = file->read_at(bench::client_header_length + n * bench::client_record_length, buffer.data(),
                             buffer.size());
    sum += got.value() + static_cast<unsigned char>(buffer[1]);
  }
  sink = sum;
}

void engine_scan(const std::string& path) {
  db::DBSELECTAREA(1);
  db::DBUSEAREA(false, "", path, std::nullopt, true);
  std::uint64_t sum = 0;
  for (db::DBGOTOP(); !db::EOF_(); db::DBSKIP()) {
    for (long long field = 1; field <= 9; ++field)
      sum += static_cast<unsigned char>(db::FIELDGET(field).type_letter());
  }
  db::DBCLOSEAREA();
  sink = sum;
}

void raw_lock_cycles(const std::string& path, int cycles) {
  os::File file = open_shared(path);
  for (int i = 0; i < cycles; ++i) {
    file->lock(1000000001, 1, os::LockWait::no);
    file->unlock(1000000001, 1);
  }
}

void engine_lock_cycles(const std::string& path, int cycles) {
  db::DBSELECTAREA(1);
  db::DBUSEAREA(false, "", path, std::nullopt, true);
  for (int i = 0; i < cycles; ++i) {
    db::RLOCK();
    db::DBUNLOCK();
  }
  db::DBCLOSEAREA();
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint32_t records =
      argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1000000;
  const int cycles = argc > 2 ? std::atoi(argv[2]) : 200000;
  testing_support::TempDir scratch;
  const std::string path = scratch / "klijenti.dbf";
  bench::write_client_table(path, records);
  raw_scan(path, records);  // warm the page cache
  const bench::Timing scan = bench::compare(
      5, [&] { engine_scan(path); }, [&] { raw_scan(path, records); });
  bench::report("scan " + std::to_string(records) + " records, 9 fields", scan,
                "one pread per record, no decoding");
  const bench::Timing locks = bench::compare(
      5, [&] { engine_lock_cycles(path, cycles); }, [&] { raw_lock_cycles(path, cycles); });
  bench::report("RLOCK + DBUNLOCK x " + std::to_string(cycles), locks, "lock + unlock of the byte");
  return 0;
}
