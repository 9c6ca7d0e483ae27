// Packing a client table with 30 % of its records deleted at random, through
// __DBPACK, against (a) a minimal in-place compaction loop with one positioned read
// per record and one positioned write per moved record, and (b) copying the file.
// Every run packs a fresh copy of the same table. Usage: pack_bench [records...]
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "engine/db.h"
#include "runtime/os/os.h"
#include "runtime/values/settings.h"

namespace {

constexpr std::size_t chunk = 1 << 20;

os::File open_file(const std::string& path, os::Disposition disposition) {
  auto opened = os::platform().open_file(path, os::Access::read_write, os::Share::exclusive, disposition);
  if (!opened.ok()) {
    std::fprintf(stderr, "cannot open %s: %u\n", path.c_str(), opened.code());
    std::exit(2);
  }
  return std::move(opened.value());
}

void copy_file(const std::string& from, const std::string& to) {
  os::File source = open_file(from, os::Disposition::open_existing);
  os::File target = open_file(to, os::Disposition::create_always);
  std::vector<char> buffer(chunk);
  for (std::uint64_t at = 0;; at += chunk) {
    const std::size_t got = source->read_at(at, buffer.data(), chunk).value();
    if (got == 0) break;
    target->write_at(at, buffer.data(), got);
  }
}

// The least a pack can do: move each live record down over the gaps, then the marker,
// the cut and the record count.
void minimal_pack(const std::string& path) {
  os::File file = open_file(path, os::Disposition::open_existing);
  const std::uint64_t header = bench::client_header_length, length = bench::client_record_length;
  const std::uint64_t records = (file->size().value() - header) / length;
  std::vector<char> record(length);
  std::uint32_t kept = 0;
  for (std::uint64_t n = 1; n <= records; ++n) {
    file->read_at(header + (n - 1) * length, record.data(), length);
    if (record[0] == '*') continue;
    if (++kept != n) file->write_at(header + (kept - 1) * length, record.data(), length);
  }
  const char marker = 0x1A;
  file->write_at(header + kept * length, &marker, 1);
  file->truncate(header + kept * length + 1);
  unsigned char count[4];
  for (int i = 0; i < 4; ++i) count[i] = static_cast<unsigned char>(kept >> (8 * i));
  file->write_at(4, count, 4);
}

void engine_pack(const std::string& path) {
  db::DBSELECTAREA(1);
  db::DBUSEAREA(false, "", path, std::nullopt, false);
  db::DBPACK();
  db::DBCLOSEAREA();
}

void measure(std::uint32_t records) {
  testing_support::TempDir scratch;
  const std::string master = scratch / "master.dbf";
  const std::string work = scratch / "klijenti.dbf";
  std::mt19937 random(records);
  std::bernoulli_distribution deleted(0.3);
  bench::write_client_table(master, records, [&](std::uint32_t) { return deleted(random); });
  const int runs = records > 100000 ? 3 : 15;
  const auto fresh_copy = [&] { copy_file(master, work); };
  const std::string size = std::to_string(records) + " records";
  const bench::Timing minimal = bench::compare(
      runs, [&] { engine_pack(work); }, [&] { minimal_pack(work); }, fresh_copy);
  bench::report("__DBPACK, " + size, minimal, "minimal in-place loop");
  const bench::Timing copy = bench::compare(
      runs, [&] { engine_pack(work); }, [&] { copy_file(master, scratch / "copy.dbf"); }, fresh_copy);
  bench::report("__DBPACK, " + size, copy, "copying the file");
}

}  // namespace

int main(int argc, char** argv) {
  // The baselines do not flush; neither does the engine here.
  rt::SET(rt::set_id::hardcommit, false);
  std::vector<std::uint32_t> sizes;
  for (int i = 1; i < argc; ++i)
    sizes.push_back(static_cast<std::uint32_t>(std::strtoul(argv[i], nullptr, 10)));
  if (sizes.empty()) sizes = {10000, 1000000};
  for (std::uint32_t records : sizes) measure(records);
  return 0;
}
