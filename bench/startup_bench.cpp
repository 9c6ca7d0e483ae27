// Start-up of the tool to a filled grid, with 9,999 clients in the client table against
// the same start-up with an empty table, in the real Qt window (offscreen unless a
// platform is set). Two measures:
//  - the tool's start-up as the operator waits for it: a fresh process of this program
//    starts the window layer and MAIN, and ends as soon as its event loop runs with the
//    grid filled and the window shown; timed from the start of the process to its end;
//  - MAIN alone, in one process that has the window layer up already: the table's checks
//    and shared open, the window's definition and POPUNI filling the grid.
//
//   build/bench/startup_bench [clients]
#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QTimer>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/delvoka.h"
#include "bench/bench_support.h"
#include "engine/db.h"
#include "runtime/error/errorsys.h"
#include "runtime/os/os.h"
#include "ui/qt/qt_access.h"
#include "ui/qt_toolkit.h"
#include "ui/ui.h"

namespace {

constexpr int runs = 9;

using Clock = std::chrono::steady_clock;

// Runs MAIN until its event loop runs with `clients` rows in a shown window; the
// seconds from MAIN to then.
double main_to_filled_grid(long long clients) {
  ui::qt::install();
  const auto began = Clock::now();
  double seconds = -1;
  QTimer filled;
  QObject::connect(&filled, &QTimer::timeout, [&] {
    QWidget* window = ui::qt::window_widget("Win1");
    if (window == nullptr || !window->isVisible() ||
        ui::GETPROPERTY("Win1", "klijenti", "itemcount").number().as_int() != clients)
      return;
    seconds = std::chrono::duration<double>(Clock::now() - began).count();
    filled.stop();
    window->close();
  });
  filled.start(0);
  delvoka::MAIN();
  db::DBCLOSEALL();  // the tool leaves its table open to the end of the process
  if (seconds < 0) {
    std::fprintf(stderr, "the tool ended before its grid held %lld rows\n", clients);
    std::exit(1);
  }
  return seconds;
}

// The tool's start-up in this process, on the tree in the current directory.
int one_start_up(long long clients) {
  bench::ProgramAt program(os::native_platform().current_directory() + "/delvoka");
  os::ScopedPlatform installed(program);
  rt::ERRORSYS();
  ui::qt::install();
  ui::start_up();
  main_to_filled_grid(clients);
  std::fflush(nullptr);
  _exit(0);
}

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Seconds of a fresh process's start-up, from its start to its end.
double process_start_up(const std::string& self, long long clients) {
  const auto began = Clock::now();
  bench::run_or_exit({self, "--one-start-up", std::to_string(clients)}, "a start-up");
  return std::chrono::duration<double>(Clock::now() - began).count();
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_LOGGING_RULES", "qt.qpa.*=false", 0);
  if (argc == 3 && std::strcmp(argv[1], "--one-start-up") == 0) return one_start_up(std::atoll(argv[2]));
  const std::uint32_t clients =
      argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 9999;
  const std::string self = os::native_platform().executable_path();

  testing_support::TempDir scratch;
  const std::string tree = scratch / "tree";
  mkdir(tree.c_str(), 0777);
  mkdir((tree + "/DATA").c_str(), 0777);
  if (chdir(tree.c_str()) != 0) return 2;

  const auto measure = [&](std::uint32_t count, const std::function<double()>& once) {
    bench::write_client_table(tree + "/DATA/klijenti.dbf", count);
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) times.push_back(once());
    return median(times);
  };
  const std::string what = "start-up to a filled grid, " + std::to_string(clients) + " clients";
  bench::Timing process;
  process.baseline = measure(0, [&] { return process_start_up(self, 0); });
  process.measured = measure(clients, [&] { return process_start_up(self, clients); });
  bench::report(what + " (process)", process, "the same with an empty table");

  bench::ProgramAt program(tree + "/delvoka");
  os::ScopedPlatform installed(program);
  rt::ERRORSYS();
  ui::qt::install();
  ui::start_up();
  bench::Timing in_process;
  in_process.baseline = measure(0, [] { return main_to_filled_grid(0); });
  in_process.measured = measure(clients, [&] { return main_to_filled_grid(clients); });
  bench::report(what + " (MAIN only)", in_process, "the same with an empty table");
  return 0;
}
