// Archiving clients' folders against `zip -r -6` of the same folders, in the same run:
// a wide tree's 50 clients, each with its folder in the thirteen modules holding 20 files
// of 1 to 64 KiB of table records. Ours writes one verified archive per client as the
// purge will (the layer's listing, an open per file, every core compressing, the archive
// flushed, read back and renamed); the baseline runs `zip -r -6 -q` once per client on the
// same thirteen folders. Prints the time ratio (best of three runs, alternating) for all
// cores and for one, and the ratio of the archives' bytes.
// The scratch folders lie in TMPDIR.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/folder_removal.h"
#include "bench/bench_support.h"
#include "runtime/zip/writer.h"
#include "tests/zip/zip_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int clients = 50;
constexpr int files_per_folder = 20;

std::string client_name(int client) {
  char name[16];
  std::snprintf(name, sizeof name, "KL_%03d", client);
  return name;
}

// The tree: DATA/<module>/KL_nnn/ with the files, sizes spread over 1 to 64 KiB.
void lay_out(const std::string& data) {
  std::vector<unsigned char> bytes(64 << 10);
  for (const char* module : delvoka::module_folders)
    for (int client = 1; client <= clients; ++client) {
      const std::string folder = data + "/" + module + "/" + client_name(client);
      fs::create_directories(folder);
      for (int n = 0; n < files_per_folder; ++n) {
        const std::size_t size = 1024 + (static_cast<std::size_t>(client * 7919 + n * 104729) % (63 << 10));
        zip_testing::Bytes(zip_testing::Shape::table, static_cast<std::uint64_t>(client * 100 + n))
            .fill(0, bytes.data(), size);
        std::ofstream(folder + "/T" + std::to_string(n) + ".DBF", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
      }
    }
}

std::optional<std::int64_t> utc_of(const std::string& path) {
  const auto written = std::chrono::file_clock::to_sys(fs::last_write_time(path));
  return std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch()).count();
}

std::uintmax_t folder_bytes(const std::string& folder) {
  std::uintmax_t total = 0;
  for (const auto& entry : fs::directory_iterator(folder)) total += entry.file_size();
  return total;
}

// One archive per client, as the purge writes them; their bytes are counted at the end.
void archive_clients(const std::string& data, const std::string& out, unsigned threads,
                     std::uintmax_t& bytes) {
  zip::WriterOptions options;
  options.threads = threads;
  for (int client = 1; client <= clients; ++client) {
    auto writer = zip::ArchiveWriter::create(out + "/" + client_name(client) + ".zip", options);
    zip::Status added = writer.ok() ? zip::done : zip::Status(writer.failure());
    for (const char* module : delvoka::module_folders)
      if (added.ok())
        added = zip_testing::add_listed_folder(*writer.value(), data, module + ("/" + client_name(client)),
                                               utc_of);
    auto finished = added.ok() ? writer.value()->finish() : zip::Outcome<zip::Manifest>(added.failure());
    if (!finished.ok()) {
      std::fprintf(stderr, "archive of client %d: %s\n", client, finished.failure().describe().c_str());
      std::exit(1);
    }
  }
  bytes = folder_bytes(out);
}

void zip_clients(const std::string& data, const std::string& out, std::uintmax_t& bytes) {
  for (int client = 1; client <= clients; ++client) {
    std::vector<std::string> command{"zip", "-r", "-6", "-q", out + "/" + client_name(client) + ".zip"};
    for (const char* module : delvoka::module_folders)
      command.push_back(std::string(module) + "/" + client_name(client));
    bench::run_or_exit(command, "zip -r -6", data);
  }
  bytes = folder_bytes(out);
}

void empty(const std::string& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
}

}  // namespace

int main() {
  testing_support::TempDir scratch;
  const std::string data = scratch / "DATA", ours = scratch / "ours", theirs = scratch / "theirs";
  lay_out(data);
  sync();
  std::printf("%d clients x %zu modules x %d files of 1-64 KiB: %.1f MB\n", clients,
              delvoka::module_folders.size(), files_per_folder,
              static_cast<double>([&] {
                std::uintmax_t total = 0;
                for (const auto& entry : fs::recursive_directory_iterator(data))
                  if (entry.is_regular_file()) total += entry.file_size();
                return total;
              }()) /
                  1e6);

  std::uintmax_t our_bytes = 0, their_bytes = 0;
  for (const unsigned threads : {zip::WriterOptions::one_per_processor, 0u}) {
    const bench::Timing timing = bench::compare(
        3, [&] { archive_clients(data, ours, threads, our_bytes); },
        [&] { zip_clients(data, theirs, their_bytes); },
        [&] {
          empty(ours);
          empty(theirs);
        });
    bench::report(threads == 0 ? "archives, one core" : "archives, every core", timing, "zip -r -6");
  }
  std::printf("archive bytes: %ju against zip -r -6's %ju, ratio %.3f\n", our_bytes, their_bytes,
              static_cast<double>(our_bytes) / static_cast<double>(their_bytes));
  return 0;
}
