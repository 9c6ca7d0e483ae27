// The folder removal and the purge run against what a system administrator would do by
// hand, in the same run:
//  - one client's folders in the thirteen module data folders through DELVOKA (every
//    check of the folder removal: the listing, the read-only test, the test that no other
//    process holds an entry open) against `rm -rf` of an identical tree;
//  - the whole purge run of the console front end (50 marked clients of the table, their
//    folders in all thirteen modules, then the pack) against `rm -rf` of the same folders
//    followed by a pack of the same table with python3-dbf, on a narrow tree (100 client
//    folders per module) and a wide one (999 per module), each also while another process
//    holds 20,000 files open (every process's open files are looked at before deletions).
// The scratch folders lie in TMPDIR (ext4 or tmpfs, as the run wants to measure).
// Usage: removal_bench [files per module for the one-client case]
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/data_tree.h"
#include "app/delvoka.h"
#include "app/folder_removal.h"
#include "bench/bench_support.h"
#include "runtime/os/os.h"
#include "runtime/values/value.h"

namespace {

namespace fs = std::filesystem;

constexpr long long one_client = 42;

void write_files(const std::string& folder, int files) {
  for (int n = 0; n < files; ++n)
    std::ofstream(folder + "/STAVKE" + std::to_string(n) + ".DBF") << "record " << n;
}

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

std::string client_folder(const std::string& root, const char* module, long long client) {
  char name[16];
  std::snprintf(name, sizeof name, "KL_%03lld", client);
  return root + "/DATA/" + module + "/" + name;
}

void make_module_folders(const std::string& root) {
  mkdir((root + "/DATA").c_str(), 0777);
  for (const char* module : delvoka::module_folders) mkdir((root + "/DATA/" + module).c_str(), 0777);
}

void remove_with_rm(std::vector<std::string> folders) {
  folders.insert(folders.begin(), {"rm", "-rf"});
  bench::run_or_exit(std::move(folders), "rm -rf");
}

void one_client_case(int files_per_module) {
  testing_support::TempDir scratch;
  const std::string ours = scratch / "ours", theirs = scratch / "theirs";
  mkdir(ours.c_str(), 0777);
  mkdir(theirs.c_str(), 0777);
  bench::ProgramAt program(ours + "/delvoka");
  os::ScopedPlatform installed(program);
  const fs::path previous = fs::current_path();
  fs::current_path(ours);  // the activity log's folder
  std::vector<std::string> their_folders;
  for (const char* module : delvoka::module_folders)
    their_folders.push_back(client_folder(theirs, module, one_client));

  const bench::Timing timing = bench::compare(
      7,
      [] {
        delvoka::RemovalRun run;
        for (const char* module : delvoka::module_folders)
          if (!delvoka::DELVOKA(module, rt::Number::integer(one_client))) {
            std::fprintf(stderr, "DELVOKA failed for %s\n", module);
            std::exit(1);
          }
      },
      [&] { remove_with_rm(their_folders); },
      [&] {
        for (const std::string& root : {ours, theirs}) {
          make_module_folders(root);
          for (const char* module : delvoka::module_folders)
            lay_out_client_folder(client_folder(root, module, one_client), files_per_module);
        }
        sync();
      });
  fs::current_path(previous);
  bench::report("DELVOKA x 13, " + std::to_string(13 * files_per_module) + " files", timing, "rm -rf");
}

// A purge run's tree: `clients` clients in the table and in every module, the even
// numbers up to 100 marked; a marked client's folder holds 20 files, another's `files`.
struct Shape {
  const char* name;
  std::uint32_t clients;
  int unmarked_files;
};

constexpr int marked_files = 20;
bool marked(std::uint32_t client) { return client % 2 == 0 && client <= 100; }

void lay_out_purge_tree(const std::string& root, const Shape& shape, bool deleted_flags) {
  fs::remove_all(root);
  fs::create_directories(root);
  make_module_folders(root);
  for (const char* module : delvoka::module_folders)
    for (std::uint32_t client = 1; client <= shape.clients; ++client) {
      const std::string folder = client_folder(root, module, client);
      mkdir(folder.c_str(), 0777);
      write_files(folder, marked(client) ? marked_files : shape.unmarked_files);
    }
  bench::write_client_table(
      root + "/DATA/klijenti.dbf", shape.clients, [&](std::uint32_t n) { return deleted_flags && marked(n); },
      marked);
}

// What the administrator's script does: the marked clients' folders, then the pack.
void script_purge(const std::string& root, const Shape& shape) {
  std::vector<std::string> folders;
  for (const char* module : delvoka::module_folders)
    for (std::uint32_t client = 1; client <= shape.clients; ++client)
      if (marked(client)) folders.push_back(client_folder(root, module, client));
  remove_with_rm(std::move(folders));
  bench::run_or_exit({"/usr/bin/python3", "-c",
                      "import dbf, sys\n"
                      "t = dbf.Table(sys.argv[1]); t.open(dbf.READ_WRITE); t.pack(); t.close()",
                      root + "/DATA/klijenti.dbf"},
                     "python3-dbf pack");
}

void tool_purge(const std::string& root) {
  bench::run_or_exit({root + "/delvoka-console", "--purge", "--yes"}, "delvoka-console --purge --yes", root);
}

// Another process holding many files open elsewhere on the machine until it is ended.
class ManyOpenFiles {
 public:
  explicit ManyOpenFiles(const std::string& folder, int wanted) {
    for (int n = 0; n < 100; ++n) std::ofstream(folder + "/f" + std::to_string(n)) << n;
    child_ = fork();
    if (child_ != 0) return;
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const int most =
        static_cast<int>(std::min<rlim_t>(limit.rlim_cur, static_cast<rlim_t>(wanted) + 64)) - 64;
    for (int n = 0; n < most; ++n)
      if (open((folder + "/f" + std::to_string(n % 100)).c_str(), O_RDONLY) < 0) break;
    pause();
    _exit(0);
  }
  ~ManyOpenFiles() {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }

 private:
  pid_t child_ = -1;
};

void purge_run_case(const Shape& shape, bool many_open_files) {
  testing_support::TempDir scratch;
  const std::string ours = scratch / "ours", theirs = scratch / "theirs";
  std::unique_ptr<ManyOpenFiles> holder;
  if (many_open_files) {
    fs::create_directories(scratch / "elsewhere");
    holder = std::make_unique<ManyOpenFiles>(scratch / "elsewhere", 20000);
  }
  const bench::Timing timing = bench::compare(
      5, [&] { tool_purge(ours); }, [&] { script_purge(theirs, shape); },
      [&] {
        lay_out_purge_tree(ours, shape, false);
        fs::copy_file(DELVOKA_CONSOLE, ours + "/delvoka-console");
        lay_out_purge_tree(theirs, shape, true);
        sync();
      });
  bench::report(std::string("purge run, ") + shape.name + (many_open_files ? ", 20k open elsewhere" : ""),
                timing, "rm -rf + python3-dbf pack");
}

}  // namespace

int main(int argc, char** argv) {
  const int files_per_module = argc > 1 ? std::atoi(argv[1]) : 250;
  one_client_case(files_per_module);
  for (const Shape& shape :
       {Shape{"100 clients a module", 100, marked_files}, Shape{"999 clients a module", 999, 2}})
    for (bool many_open_files : {false, true}) purge_run_case(shape, many_open_files);
  return 0;
}
