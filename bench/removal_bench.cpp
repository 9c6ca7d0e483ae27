// Removing one client's folders in the thirteen module data folders through DELVOKA
// (DELETEDIR depth first, with every check of the folder removal: the listing, the
// read-only test and the test that no other process holds a file open) against `rm -rf`
// of an identical tree, in the same run. Each client folder holds nested folders and,
// over the thirteen modules, a few thousand files. Usage: removal_bench [files per module]
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/delvoka.h"
#include "bench/bench_support.h"
#include "runtime/os/os.h"
#include "runtime/values/value.h"

namespace {

constexpr long long client = 42;

// One module's client folder: files spread over a few levels of nested folders, as the
// modules keep them (a folder per year, per month, an archive below).
void lay_out_client_folder(const std::string& folder, int files) {
  std::vector<std::string> folders{folder};
  for (int year = 2010; year < 2014; ++year) {
    const std::string y = folder + "/GOD" + std::to_string(year);
    folders.push_back(y);
    for (int month = 1; month <= 3; ++month) {
      folders.push_back(y + "/MJ" + std::to_string(month));
      folders.push_back(y + "/MJ" + std::to_string(month) + "/ARHIVA");
    }
  }
  for (const std::string& f : folders) mkdir(f.c_str(), 0777);
  for (int n = 0; n < files; ++n) {
    const std::string& where = folders[static_cast<std::size_t>(n) % folders.size()];
    std::ofstream(where + "/STAVKE" + std::to_string(n) + ".DBF") << "record " << n << "\n";
  }
}

void lay_out_tree(const std::string& root, int files_per_module) {
  mkdir((root + "/DATA").c_str(), 0777);
  for (const char* module : delvoka::module_folders) {
    const std::string base = root + "/DATA/" + module;
    mkdir(base.c_str(), 0777);
    lay_out_client_folder(base + "/KL_042", files_per_module);
  }
}

void remove_through_delvoka() {
  for (const char* module : delvoka::module_folders)
    if (!delvoka::DELVOKA(module, rt::Number::integer(client))) {
      std::fprintf(stderr, "DELVOKA failed for %s\n", module);
      std::exit(1);
    }
}

void remove_with_rm(const std::string& root) {
  std::vector<std::string> arguments{"rm", "-rf"};
  for (const char* module : delvoka::module_folders)
    arguments.push_back(root + "/DATA/" + module + "/KL_042");
  bench::run_or_exit(std::move(arguments), "rm -rf");
}

}  // namespace

int main(int argc, char** argv) {
  const int files_per_module = argc > 1 ? std::atoi(argv[1]) : 250;
  testing_support::TempDir scratch;
  const std::string ours = scratch / "ours", theirs = scratch / "theirs";
  mkdir(ours.c_str(), 0777);
  mkdir(theirs.c_str(), 0777);
  bench::ProgramAt program(ours + "/delvoka");
  os::ScopedPlatform installed(program);
  if (chdir(ours.c_str()) != 0) return 2;  // the activity log's folder

  const bench::Timing timing = bench::compare(
      7, remove_through_delvoka, [&] { remove_with_rm(theirs); },
      [&] {
        lay_out_tree(ours, files_per_module);
        lay_out_tree(theirs, files_per_module);
        sync();
      });
  bench::report("DELVOKA x 13, " + std::to_string(13 * files_per_module) + " files", timing, "rm -rf");
  return 0;
}
