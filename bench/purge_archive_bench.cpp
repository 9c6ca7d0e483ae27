// The purge run with its archives against what an administrator would do by hand, in
// the same run, on a wide tree: 999 clients in the table and in each of the thirteen
// modules, 50 of them marked. A marked client's folder holds 20 files of 1 to 64 KiB of
// table records (the bytes that go, and are archived); every other client's folder two
// small files (they only have to be there: the run never reads them).
//  - `delvoka-console --purge --yes` (an archive per client, verified, then the folders
//    and the pack) against, per client, `zip -r -6` of its thirteen folders, then
//    `rm -rf` of them all and a python3-dbf pack of the table;
//  - the archives' bytes against zip's;
//  - the dry run against the purge without archives (`--no-archive`);
//  - the console's peak resident memory while it archives a client whose folder holds a
//    2 GiB file.
// The scratch folders lie in TMPDIR.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/folder_removal.h"
#include "bench/bench_support.h"
#include "tests/zip/zip_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t clients = 999;
constexpr int files_per_marked_folder = 20;
bool marked(std::uint32_t client) { return client % 20 == 1; }  // 1, 21, ... 981: fifty

std::string client_name(std::uint32_t client) {
  char name[16];
  std::snprintf(name, sizeof name, "KL_%03u", client);
  return name;
}

void write_marked_files(const std::string& folder, std::uint32_t client, std::vector<unsigned char>& bytes) {
  for (int n = 0; n < files_per_marked_folder; ++n) {
    const std::size_t size = 1024 + (static_cast<std::size_t>(client * 7919 + n * 104729) % (63 << 10));
    zip_testing::Bytes(zip_testing::Shape::table, client * 100ull + static_cast<unsigned>(n))
        .fill(0, bytes.data(), size);
    std::ofstream(folder + "/T" + std::to_string(n) + ".DBF", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
  }
}

// The tree beside a copy of the console; the table's marked records carry the deleted
// flag in the administrator's copy, as his script would have set it before the pack.
void lay_out(const std::string& root, bool for_the_script) {
  fs::remove_all(root);
  std::vector<unsigned char> bytes(64 << 10);
  for (const char* module : delvoka::module_folders)
    for (std::uint32_t client = 1; client <= clients; ++client) {
      const std::string folder = root + "/DATA/" + module + "/" + client_name(client);
      fs::create_directories(folder);
      if (marked(client)) {
        write_marked_files(folder, client, bytes);
      } else {
        for (int n = 0; n < 2; ++n) std::ofstream(folder + "/S" + std::to_string(n) + ".DBF") << "record " << n;
      }
    }
  fs::create_directories(root + "/ARHIVA");
  bench::write_client_table(root + "/DATA/klijenti.dbf", clients,
                            [&](std::uint32_t n) { return for_the_script && marked(n); }, marked);
  if (!for_the_script) fs::copy_file(DELVOKA_CONSOLE, root + "/delvoka-console");
}

void script_purge(const std::string& root) {
  std::vector<std::string> folders{"rm", "-rf"};
  for (std::uint32_t client = 1; client <= clients; ++client) {
    if (!marked(client)) continue;
    std::vector<std::string> zip{"zip", "-r", "-6", "-q", root + "/ARHIVA/" + client_name(client) + ".zip"};
    for (const char* module : delvoka::module_folders) {
      zip.push_back(std::string(module) + "/" + client_name(client));
      folders.push_back(root + "/DATA/" + module + "/" + client_name(client));
    }
    bench::run_or_exit(zip, "zip -r -6", root + "/DATA");
  }
  bench::run_or_exit(folders, "rm -rf");
  bench::run_or_exit({"/usr/bin/python3", "-c",
                      "import dbf, sys\n"
                      "t = dbf.Table(sys.argv[1]); t.open(dbf.READ_WRITE); t.pack(); t.close()",
                      root + "/DATA/klijenti.dbf"},
                     "python3-dbf pack");
}

std::uint64_t console(const std::string& root, std::vector<std::string> arguments, const std::string& what) {
  arguments.insert(arguments.begin(), root + "/delvoka-console");
  return bench::run_or_exit(std::move(arguments), what, root);
}

std::uintmax_t folder_bytes(const std::string& folder) {
  std::uintmax_t total = 0;
  for (const auto& entry : fs::directory_iterator(folder)) total += entry.file_size();
  return total;
}

void purge_against_script(const std::string& ours, const std::string& theirs) {
  // Counted after each run: the next run's preparation empties both archive folders.
  std::uintmax_t our_bytes = 0, their_bytes = 0;
  const bench::Timing timing = bench::compare(
      3,
      [&] {
        console(ours, {"--purge", "--yes"}, "delvoka-console --purge --yes");
        our_bytes = folder_bytes(ours + "/ARHIVA");
      },
      [&] {
        script_purge(theirs);
        their_bytes = folder_bytes(theirs + "/ARHIVA");
      },
      [&] {
        lay_out(ours, false);
        lay_out(theirs, true);
        sync();
      });
  bench::report("purge run with archives, 50 of 999 clients", timing, "zip -r -6 + rm -rf + python3-dbf pack");
  std::printf("archive bytes: %ju against zip -r -6's %ju, ratio %.3f\n", our_bytes, their_bytes,
              static_cast<double>(our_bytes) / static_cast<double>(their_bytes));
}

void dry_run_against_purge(const std::string& ours) {
  // The dry run changes nothing: one tree serves all its runs.
  const std::string planned = ours + "-plan";
  lay_out(planned, false);
  const bench::Timing timing = bench::compare(
      3,
      [&] {
        // A dry run with marked clients that can all go ends with 0.
        console(planned, {"--purge", "--dry-run"}, "delvoka-console --purge --dry-run");
      },
      [&] { console(ours, {"--purge", "--yes", "--no-archive"}, "delvoka-console --purge --yes --no-archive"); },
      [&] {
        lay_out(ours, false);
        sync();
      });
  bench::report("dry run, 50 of 999 clients", timing, "purge run without archives");
}

void peak_memory_with_a_big_file(const std::string& ours) {
  lay_out(ours, false);
  // A sparse 2 GiB file: its size, not its blocks, is what could make memory grow.
  const std::string big = ours + "/DATA/" + delvoka::module_folders[0] + "/" + client_name(1) + "/VELIKA.DBF";
  std::ofstream(big).close();
  fs::resize_file(big, 2ull << 30);
  const std::uint64_t peak_kib = console(ours, {"--purge", "--yes"}, "delvoka-console --purge --yes (2 GiB file)");
  std::printf("peak resident memory of the purge run with a 2 GiB file: %.1f MB\n",
              static_cast<double>(peak_kib) / 1024.0);
}

}  // namespace

int main() {
  testing_support::TempDir scratch;
  const std::string ours = scratch / "ours", theirs = scratch / "theirs";
  purge_against_script(ours, theirs);
  dry_run_against_purge(ours);
  peak_memory_with_a_big_file(ours);
  return 0;
}
