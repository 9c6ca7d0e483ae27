// Reading every field of every record of a client table through the database
// functions, against loops that read each record once and decode nothing: one pread
// system call per record, and the layer's read (served from a mapping of the file).
// And an RLOCK + DBUNLOCK cycle against two raw lock calls of the operating-system
// layer. Usage: scan_and_lock_bench [records] [lock cycles]
#include <fcntl.h>
#include <unistd.h>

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

// Reads every record once with `read(offset, buffer, n)`, which gives the count read.
template <class Read>
void scan_records(std::uint32_t records, Read read) {
  std::vector<char> buffer(bench::client_record_length);
  std::uint64_t sum = 0;
  for (std::uint64_t n = 0; n < records; ++n) {
    const std::uint64_t offset = bench::client_header_length + n * bench::client_record_length;
    sum += read(offset, buffer.data(), buffer.size()) + static_cast<unsigned char>(buffer[1]);
  }
  sink = sum;
}

// One pread system call per record, outside the layer: the cost of reading each record
// from the file on its own.
void pread_scan(const std::string& path, std::uint32_t records) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  scan_records(records, [fd](std::uint64_t offset, char* buffer, std::size_t n) {
    return static_cast<std::uint64_t>(pread(fd, buffer, n, static_cast<off_t>(offset)));
  });
  close(fd);
}

// The layer's read of each record, which the engine's scan makes too.
void layer_scan(const std::string& path, std::uint32_t records) {
  os::File file = open_shared(path);
  scan_records(records, [&file](std::uint64_t offset, char* buffer, std::size_t n) {
    return static_cast<std::uint64_t>(file->read_at(offset, buffer, n).value());
  });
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
  pread_scan(path, records);  // warm the page cache
  const std::string what = "scan " + std::to_string(records) + " records, 9 fields";
  const bench::Timing scan = bench::compare(
      5, [&] { engine_scan(path); }, [&] { pread_scan(path, records); });
  bench::report(what, scan, "one pread per record, no decoding");
  const bench::Timing layer = bench::compare(
      5, [&] { engine_scan(path); }, [&] { layer_scan(path, records); });
  bench::report(what, layer, "the layer's read per record");
  const bench::Timing locks = bench::compare(
      5, [&] { engine_lock_cycles(path, cycles); }, [&] { raw_lock_cycles(path, cycles); });
  bench::report("RLOCK + DBUNLOCK x " + std::to_string(cycles), locks, "lock + unlock of the byte");
  return 0;
}
