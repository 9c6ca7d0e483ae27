// What asking a file server about its clients' share modes adds to an open of the client
// table, against the open itself (shared, then closed). Without an argument the table is
// a fresh 10,000-client one in a scratch folder: the cost while no smbd holds it (a look
// through the process list and smbd's descriptors). Given the path of a table in a Samba
// share that an SMB client holds open, it is the cost of a run of the status tool.
// Usage: server_check_bench [TABLE]
#include <cstdio>
#include <cstdlib>

#include "bench/bench_support.h"

namespace {

void open_and_close(const std::string& table) {
  auto opened = os::platform().open_file(table, os::Access::read_write, os::Share::shared,
                                         os::Disposition::open_existing);
  if (!opened.ok()) {
    std::fprintf(stderr, "cannot open %s: %u\n", table.c_str(), opened.code());
    std::exit(2);
  }
}

void ask_server(const std::string& table, os::Share share) {
  auto held = os::platform().held_by_file_server_client(table, os::Access::read_write, share);
  if (!held.ok()) {
    std::fprintf(stderr, "the server could not be asked: %u\n", held.code());
    std::exit(2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing_support::TempDir scratch;
  std::string table = scratch / "klijenti.dbf";
  if (argc > 1) {
    table = argv[1];
  } else {
    bench::write_client_table(table, 10000);
  }
  const int runs = 20;
  for (os::Share share : {os::Share::shared, os::Share::exclusive}) {
    const bench::Timing timing = bench::compare(
        runs, [&] { ask_server(table, share); }, [&] { open_and_close(table); });
    bench::report(
        share == os::Share::shared ? "asking the server, shared open" : "asking the server, exclusive open",
        timing, "the shared open itself");
  }
}
