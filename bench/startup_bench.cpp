// Start-up of the tool to a filled grid, with 9,999 clients in the client table against
// the same start-up with an empty table, in the real Qt window (offscreen unless a
// platform is set). Two measures:
//  - the tool's start-up as the operator waits for it: a fresh process of this program
//    starts the window layer and MAIN, and ends as soon as the window is shown and its
//    grid drawn with every row; timed from the start of the process to its end;
//  - MAIN alone, in one process that has the window layer up already: the table's checks
//    and shared open, the window's definition and POPUNI filling the grid.
//
//   build/bench/startup_bench [clients]
#include <unistd.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractItemView>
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
#include "tests/support/qt_access.h"
#include "ui/qt_toolkit.h"
#include "ui/ui.h"

namespace {

constexpr int runs = 21;

using Clock = std::chrono::steady_clock;

// Sees, application-wide so that none goes unseen before the window exists, whether
// the grid has been painted while it held the wanted number of rows: the operator
// waits for the drawn window, and an empty window is drawn too.
class GridPaintWatch final : public QObject {
 public:
  explicit GridPaintWatch(long long rows) : rows_(rows) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  bool painted() const { return painted_; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || painted_) return false;
    const auto* view = qobject_cast<const QAbstractItemView*>(watched->parent());
    painted_ = view != nullptr && view->viewport() == watched && view->model() != nullptr &&
               view->model()->rowCount() == rows_;
    return false;
  }

 private:
  long long rows_;
  bool painted_ = false;
};

// Runs MAIN until its window is shown and drawn with `clients` rows in its grid; the
// seconds from MAIN to then.
double main_to_filled_grid(long long clients) {
  ui::qt::install();
  const auto began = Clock::now();
  double seconds = -1;
  GridPaintWatch watch(clients);
  QTimer filled;
  QObject::connect(&filled, &QTimer::timeout, [&] {
    QWidget* window = ui::qt::window_widget("Win1");
    if (window == nullptr || !window->isVisible() || !watch.painted() ||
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
    std::fprintf(stderr, "the tool ended before its grid was drawn with %lld rows\n", clients);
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

// Seconds of a fresh process's start-up in the tree, from its start to its end.
double process_start_up(const std::string& self, const bench::StartUpTree& tree) {
  bench::enter(tree);
  const auto began = Clock::now();
  bench::run_or_exit({self, "--one-start-up", std::to_string(tree.clients)}, "a start-up");
  return std::chrono::duration<double>(Clock::now() - began).count();
}

// MAIN in this process, as the program beside the tree.
double main_in(const bench::StartUpTree& tree) {
  bench::enter(tree);
  bench::ProgramAt program(tree.path + "/delvoka");
  os::ScopedPlatform installed(program);
  return main_to_filled_grid(tree.clients);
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
  const bench::StartUpTree empty = bench::make_start_up_tree(scratch, "empty", 0);
  const bench::StartUpTree full = bench::make_start_up_tree(scratch, "full", clients);
  const std::string what = "start-up to a filled grid, " + std::to_string(clients) + " clients";
  bench::report(
      what + " (process)",
      bench::alternating_start_ups(
          runs, [&](const bench::StartUpTree& tree) { return process_start_up(self, tree); }, full, empty),
      "the same with an empty table");

  bench::ProgramAt program(full.path + "/delvoka");
  os::ScopedPlatform installed(program);
  rt::ERRORSYS();
  ui::qt::install();
  ui::start_up();
  bench::report(what + " (MAIN only)", bench::alternating_start_ups(runs, main_in, full, empty),
                "the same with an empty table");
  return 0;
}
